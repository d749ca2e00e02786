#pragma once
#include "character/GJKInterface.h"

namespace LMPhysics {

class LineSegment : public GJKInterface {
public:
    LineSegment() = default;
    LineSegment(const glm::vec3& _a, const glm::vec3& _b) : a(_a), b(_b) {}

    glm::vec3 AnyPointFast() const override { return a; }
    // A direction perpendicular to the segment selects b.
    glm::vec3 ExtremePoint(const glm::vec3& dir, float& lenth) const override;

    glm::vec3 a{0.0f};
    glm::vec3 b{0.0f};
};

}  // namespace LMPhysics
