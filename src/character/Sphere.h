#pragma once
#include "character/GJKInterface.h"

namespace LMPhysics {

class Sphere : public GJKInterface {
public:
    Sphere() = default;
    Sphere(const glm::vec3& _center, float _radius) : center(_center), radius(_radius) {}

    glm::vec3 AnyPointFast() const override { return center; }
    // A direction too short to normalise answers the centre.
    glm::vec3 ExtremePoint(const glm::vec3& dir, float& lenth) const override;

    glm::vec3 center{0.0f};
    float radius = 0.0f;
};

}  // namespace LMPhysics
