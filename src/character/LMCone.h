#pragma once
#include <glm/vec3.hpp>

namespace LMPhysics {

class LMCone {
public:
    LMCone() = default;
    // The axis is stored normalised.
    LMCone(const glm::vec3& _V, const glm::vec3& _A, float _theta, float _length);

    glm::vec3 V{0.0f};  // apex
    glm::vec3 A{0.0f};  // unit axis from the apex
    float theta = 0.0f;
    float length = 0.0f;
};

}  // namespace LMPhysics
