/*
 * Computes exponential springs and momentum decay for given strengths and frame times. The Lerp
 * overloads and Approach share LerpFactor, both Dampen overloads share DampenVector, and the two
 * groups pass their frame time through Clean first. Nothing is stored between calls, so the caller
 * keeps positions and velocities.
 */
#include "platform/uikit/UISpring.h"

#include <algorithm>
#include <cmath>

#include "platform/host/Host.h"

namespace uikit {

namespace spring {

namespace {

// A frame longer than this is taken as this long: a stall must not fling
// the interface across the screen.
constexpr float kLongestStep = 1.0f;
constexpr float kMomentumUnit = 60.0f;

// NaN, infinite and negative times count as 0, so they move nothing; 2.5 seconds counts as 1.
float Clean(float delta) {
    if (!std::isfinite(delta) || delta < 0) return 0;
    return std::min(delta, kLongestStep);
}

template <class V>
V DampenVector(V& velocity, float strength, float delta) {
    delta = Clean(delta);
    // Also catches a NaN strength, and keeps the division below away from 0.
    if (!(strength > 0)) {
        V step = velocity;
        velocity = V(0.0f);
        return step;
    }
    const float decay = std::exp(-strength * delta);
    // The integral of v e^(-s t) over the frame, v counted per sixtieth.
    V step = velocity * (kMomentumUnit * (1.0f - decay) / strength);
    // Must follow the step, which needs the velocity from the start of the frame. With strength 9
    // and delta 1/60, decay is about 0.86 and the step about 0.93 of the old velocity.
    velocity *= decay;
    return step;
}

}  // namespace

// Strength 10 over 0.1 s closes about 0.63 of the gap; two frames of 0.05 s each leave 0.61 of it,
// together the same 0.37.
float LerpFactor(float strength, float delta) {
    if (!(strength > 0)) return 1;
    return std::clamp(1.0f - std::exp(-strength * Clean(delta)), 0.0f, 1.0f);
}

float Lerp(float from, float to, float strength, float delta) {
    return from + (to - from) * LerpFactor(strength, delta);
}

glm::vec2 Lerp(const glm::vec2& from, const glm::vec2& to, float strength, float delta) {
    return from + (to - from) * LerpFactor(strength, delta);
}

glm::vec3 Lerp(const glm::vec3& from, const glm::vec3& to, float strength, float delta) {
    return from + (to - from) * LerpFactor(strength, delta);
}

glm::vec3 Approach(const glm::vec3& from, const glm::vec3& to, float strength, float delta, bool& arrived,
                   float arrival) {
    const glm::vec3 next = Lerp(from, to, strength, delta);
    // The comparison is strict, so an arrival of 0 would never report arrival, even exactly on the
    // target.
    arrived = glm::length(to - next) < arrival;
    return arrived ? to : next;
}

glm::vec3 Dampen(glm::vec3& velocity, float strength, float delta) {
    return DampenVector(velocity, strength, delta);
}

glm::vec2 Dampen(glm::vec2& velocity, float strength, float delta) {
    return DampenVector(velocity, strength, delta);
}

}  // namespace spring

float RealTimeDelta() {
    auto* h = host::Host::CurrentOrNull();
    return h ? static_cast<float>(h->Time().unscaledDeltaTime) : 0.0f;
}

}  // namespace uikit
