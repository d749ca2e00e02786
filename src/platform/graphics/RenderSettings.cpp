/*
 * Holds the one static settings value and the setters that check their input; each throws
 * std::invalid_argument before it stores, so a refused value leaves the earlier one in place.
 */
#include "platform/graphics/RenderSettings.h"

#include <stdexcept>
#include <string>

namespace host {

RenderSettings::Values RenderSettings::s_values;

void RenderSettings::SetReflectionBounces(int bounces) {
    if (bounces < 1 || bounces > 5)
        throw std::invalid_argument("Failed to set the reflection bounces: " + std::to_string(bounces) +
                                    " is outside 1..5.");
    s_values.reflectionBounces = bounces;
}

void RenderSettings::SetReflectionIntensity(float value) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too; 0 and
    // 1 themselves pass.
    if (!(value >= 0.0f && value <= 1.0f))
        throw std::invalid_argument("Failed to set the reflection intensity: it must lie within 0..1.");
    s_values.reflectionIntensity = value;
}

void RenderSettings::SetDefaultReflectionResolution(int pixels) {
    if (pixels < 1 || pixels > 2048)
        throw std::invalid_argument("Failed to set the default reflection resolution: " +
                                    std::to_string(pixels) + " is outside 1..2048.");
    s_values.defaultReflectionResolution = pixels;
}

}  // namespace host
