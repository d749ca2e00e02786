/*
 * Picks the segment end that reaches farthest along a direction, for GJK support queries.
 */
#include "character/LineSegment.h"

#include <glm/geometric.hpp>

namespace LMPhysics {

glm::vec3 LineSegment::ExtremePoint(const glm::vec3& dir, float& lenth) const {
    glm::vec3 p = glm::dot(dir, b - a) >= 0.0f ? b : a;
    lenth = glm::dot(dir, p);
    return p;
}

}  // namespace LMPhysics
