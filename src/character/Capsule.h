#pragma once
#include "character/LineSegment.h"

namespace LMPhysics {

class Capsule : public GJKInterface {
public:
    Capsule() = default;
    Capsule(const glm::vec3& bottomPoint, const glm::vec3& topPoint, float radius)
        : l(bottomPoint, topPoint), r(radius) {}

    glm::vec3 AnyPointFast() const override { return l.a; }
    // The direction is used as given (not normalised) and a zero direction
    // is not guarded: callers that can pass one guard it themselves.
    glm::vec3 ExtremePoint(const glm::vec3& dir, float& lenth) const override;

    LineSegment l;
    float r = 0.0f;
};

}  // namespace LMPhysics
