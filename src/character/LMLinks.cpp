/*
 * Pulls two particles towards their initial distance.
 */
#include "character/LMLinks.h"

#include <glm/geometric.hpp>

namespace LMPhysics {

namespace {
constexpr float kMinRestLength = 1e-6f;
}

LMLinks::LMLinks(Particle* _p1, Particle* _p2, float _stiff)
    : p1(_p1), p2(_p2), originLength(glm::length(_p2->m_Position - _p1->m_Position)), stiff(_stiff) {}

void LMLinks::Resolve() {
    // The negated test also rejects a NaN length.
    if (!(originLength >= kMinRestLength)) return;
    const glm::vec3 d = p2->m_Position - p1->m_Position;
    const float x = (glm::length(d) - originLength) / originLength;
    // Rest 2, distance 3, stiffness 0.2: x is 0.5, each end moves 0.15.
    const glm::vec3 move = d * (0.5f * x * stiff);
    p1->m_Position += move;
    p2->m_Position -= move;
}

}  // namespace LMPhysics
