/*
 * Computes a sphere's farthest point along `dir`; `lenth` is its projection, scaled by dir's
 * length.
 */
#include "character/Sphere.h"

#include "character/RigVector.h"

namespace LMPhysics {

glm::vec3 Sphere::ExtremePoint(const glm::vec3& dir, float& lenth) const {
    glm::vec3 p = center + radius * unit(dir);
    lenth = glm::dot(dir, p);
    return p;
}

}  // namespace LMPhysics
