#pragma once
#include "character/GJKInterface.h"

namespace LMPhysics {

// The convex hull of two spheres: a tapered capsule.
class ConeCapsule : public GJKInterface {
public:
    ConeCapsule() = default;
    ConeCapsule(const glm::vec3& _bottomPoint, float _bottomRadius, const glm::vec3& _topPoint,
                float _topRadius);
    void Init(const glm::vec3& _bottomPoint, float _bottomRadius, const glm::vec3& _topPoint,
              float _topRadius);

    glm::vec3 AnyPointFast() const override { return bottomPoint; }
    // Of the two spheres' extreme points the top one wins only when strictly
    // farther. A zero direction is not guarded (see Capsule).
    glm::vec3 ExtremePoint(const glm::vec3& dir, float& lenth) const override;

    glm::vec3 bottomPoint{0.0f};
    glm::vec3 topPoint{0.0f};
    float bottomRadius = 0.0f;
    float topRadius = 0.0f;
};

}  // namespace LMPhysics
