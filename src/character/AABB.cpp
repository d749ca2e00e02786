/*
 * Grows an axis-aligned box around points or other boxes, and answers support queries so that GJK
 * can treat the box as a shape. Building starts from an inverted box, which the first enclosed
 * point turns into a valid one.
 */
#include "character/AABB.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace LMPhysics {

namespace {
constexpr float kLargestFloat = 3.4028235e38f;
}

AABB::AABB(const glm::vec3& _minPoint, const glm::vec3& _maxPoint)
    : minPoint(_minPoint), maxPoint(_maxPoint) {}

// Min lies above max on purpose: enclosing (1, 2, 3) then sets both corners to that point.
void AABB::SetNegativeInfinity() {
    minPoint = glm::vec3(kLargestFloat);
    maxPoint = glm::vec3(-kLargestFloat);
}

void AABB::Enclose(const glm::vec3& point) {
    minPoint = glm::min(minPoint, point);
    maxPoint = glm::max(maxPoint, point);
}

void AABB::Enclose(const glm::vec3& aabbMinPoint, const glm::vec3& aabbMaxPoint) {
    minPoint = glm::min(minPoint, aabbMinPoint);
    maxPoint = glm::max(maxPoint, aabbMaxPoint);
}

void AABB::SetFrom(std::span<const glm::vec3> pointArray) {
    if (pointArray.empty()) return;
    SetNegativeInfinity();
    for (const auto& p : pointArray) Enclose(p);
}

AABB AABB::MinimalEnclosingAABB(std::span<const glm::vec3> pointArray) {
    // Starts at zero size at the origin, which is also the result for no points.
    AABB box;
    box.SetFrom(pointArray);
    return box;
}

AABB AABB::MinimalEnclosingAABB(const AABB& a, const AABB& b) {
    AABB box = a;
    box.Enclose(b.minPoint, b.maxPoint);
    return box;
}

// For direction (1, -1, 0), the box (0, 0, 0) to (2, 3, 4) gives the corner (2, 0, 4) and `lenth`
// 2, which is a true distance only for a unit direction.
glm::vec3 AABB::ExtremePoint(const glm::vec3& dir, float& lenth) const {
    glm::vec3 p(dir.x >= 0.0f ? maxPoint.x : minPoint.x, dir.y >= 0.0f ? maxPoint.y : minPoint.y,
                dir.z >= 0.0f ? maxPoint.z : minPoint.z);
    lenth = glm::dot(dir, p);
    return p;
}

}  // namespace LMPhysics
