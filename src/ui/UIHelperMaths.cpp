// The toolbox's geometric, colour and bit helpers.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "ui/UIHelper.h"
#include "ui/UILabelParamLanguageConfig.h"

namespace FrameWork {

namespace {

constexpr float kRadToDeg = 57.29578f;

// Lengths of 0.00001 or less give a zero vector instead of a division by almost nothing; `length`
// still receives the measured value.
glm::vec3 NormalisedOrZero(const glm::vec3& v, float& length) {
    length = glm::length(v);
    return length > 0.00001f ? v / length : glm::vec3(0.0f);
}

}  // namespace

// Signed angle in degrees: (1,0,0) to (0,1,0) gives about 90, the reverse about -90. A cross
// product with z of 0 takes the negative branch.
float UIHelper::GetVectorAngle(const glm::vec3& v1, const glm::vec3& v2) {
    const double lengths = std::sqrt(double(glm::dot(v1, v1)) * double(glm::dot(v2, v2)));
    if (lengths < 1e-15) return 0;
    // Rounding can push the quotient slightly past 1, where acos would return NaN.
    const double cosine = std::clamp(double(glm::dot(v1, v2)) / lengths, -1.0, 1.0);
    const float angle = static_cast<float>(std::acos(cosine)) * kRadToDeg;
    // The shortest rotation from v1 to v2 turns about their cross product,
    // so its z component has the sign of the cross product's.
    return glm::cross(v1, v2).z > 0 ? angle : -angle;
}

// Half the product of the two sides at v1 and the sine between them: sides of 3 and 4 at a right
// angle give 6.
float UIHelper::GetTriangleArea(const glm::vec3& v1, const glm::vec3& v2, const glm::vec3& v3) {
    float lengthA = 0;
    float lengthB = 0;
    const glm::vec3 a = NormalisedOrZero(v3 - v1, lengthA);
    const glm::vec3 b = NormalisedOrZero(v2 - v1, lengthB);
    const float angle = std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f));
    return 0.5f * lengthA * lengthB * std::sin(angle);
}

// Each weight is the share of the area opposite its corner, so the midpoint of v1 and v2 gives
// about {0.5, 0.5, 0}.
std::vector<float> UIHelper::GetTrianglePointRate(const glm::vec3& v1, const glm::vec3& v2,
                                                  const glm::vec3& v3, const glm::vec3& point) {
    const float a1 = GetTriangleArea(v2, v3, point);
    const float a2 = GetTriangleArea(v1, v3, point);
    const float a3 = GetTriangleArea(v1, v2, point);
    const float sum = a1 + a2 + a3;
    // The negated comparison also catches a NaN sum.
    if (!(sum > 0) || !std::isfinite(sum)) return {0, 0, 0};
    return {a1 / sum, a2 / sum, a3 / sum};
}

std::vector<float> UIHelper::RGBToHSV(float r, float g, float b) {
    const float high = std::max({r, g, b});
    const float low = std::min({r, g, b});
    const float range = high - low;
    float hue = 0;
    if (range > 0) {
        if (high == r)
            hue = (g - b) / range;
        else if (high == g)
            hue = 2 + (b - r) / range;
        else
            hue = 4 + (r - g) / range;
        hue /= 6;
        // Red highest with more blue than green starts negative: (1, 0, 0.5) gives -0.083, wrapped
        // to 0.917.
        if (hue < 0) hue += 1;
    }
    const float saturation = high > 0 ? range / high : 0;
    return {hue, saturation, high};
}

glm::vec4 UIHelper::ParseColor(const std::string& colorStr) {
    // The label parameters' colour text with an opaque alpha; fewer than six
    // digits throw there.
    return UILabelParamLanguageConfig::ParseColor(colorStr.substr(0, 6) + (colorStr.size() >= 6 ? "FF" : ""));
}

bool UIHelper::GetResultByBit(uint64_t number, int byteNum) {
    if (byteNum < 0 || byteNum > 63)
        throw std::out_of_range("Failed to run 'GetResultByBit': bit " + std::to_string(byteNum) +
                                " is outside 0 to 63.");
    return (number >> byteNum) & 1u;
}

std::string UIHelper::SetResultByBit(uint64_t number, int byteNum) {
    // Wraps instead of throwing as GetResultByBit does: 64 becomes 0 and -1 becomes 63.
    const int bit = ((byteNum % 64) + 64) % 64;
    return std::to_string(number | (uint64_t(1) << bit));
}

}  // namespace FrameWork
