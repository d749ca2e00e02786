/*
 * Finds a capsule's farthest point along a direction by picking a segment end and adding the
 * radius.
 */
#include "character/Capsule.h"

#include <glm/geometric.hpp>

namespace LMPhysics {

glm::vec3 Capsule::ExtremePoint(const glm::vec3& dir, float& lenth) const {
    glm::vec3 end = glm::dot(dir, l.b - l.a) >= 0.0f ? l.b : l.a;
    glm::vec3 p = end + dir * (r / glm::length(dir));
    lenth = glm::dot(dir, p);
    return p;
}

}  // namespace LMPhysics
