#pragma once
#include <span>

#include "character/GJKInterface.h"

namespace LMPhysics {

class AABB : public GJKInterface {
public:
    AABB() = default;
    AABB(const glm::vec3& _minPoint, const glm::vec3& _maxPoint);

    glm::vec3 Size() const { return maxPoint - minPoint; }
    // The largest finite float, not infinity, so a box that enclosed nothing
    // still has finite corners.
    void SetNegativeInfinity();
    void Enclose(const glm::vec3& point);
    void Enclose(const glm::vec3& aabbMinPoint, const glm::vec3& aabbMaxPoint);
    // An empty set of points leaves the box as it was.
    void SetFrom(std::span<const glm::vec3> pointArray);

    static AABB MinimalEnclosingAABB(std::span<const glm::vec3> pointArray);
    static AABB MinimalEnclosingAABB(const AABB& a, const AABB& b);

    // The box as a support shape, so tree queries can run through GJK: the
    // corner farthest along the direction (the max side where d >= 0).
    glm::vec3 AnyPointFast() const override { return minPoint; }
    glm::vec3 ExtremePoint(const glm::vec3& dir, float& lenth) const override;

    glm::vec3 minPoint{0.0f};
    glm::vec3 maxPoint{0.0f};
};

}  // namespace LMPhysics
