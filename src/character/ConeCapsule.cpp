/*
 * Stores two spheres and finds their hull's farthest point by comparing the extreme point of each.
 */
#include "character/ConeCapsule.h"

#include <glm/geometric.hpp>

namespace LMPhysics {

ConeCapsule::ConeCapsule(const glm::vec3& _bottomPoint, float _bottomRadius, const glm::vec3& _topPoint,
                         float _topRadius) {
    Init(_bottomPoint, _bottomRadius, _topPoint, _topRadius);
}

void ConeCapsule::Init(const glm::vec3& _bottomPoint, float _bottomRadius, const glm::vec3& _topPoint,
                       float _topRadius) {
    bottomPoint = _bottomPoint;
    bottomRadius = _bottomRadius;
    topPoint = _topPoint;
    topRadius = _topRadius;
}

glm::vec3 ConeCapsule::ExtremePoint(const glm::vec3& dir, float& lenth) const {
    float len = glm::length(dir);
    // Dividing by the length makes the offset as long as the radius: direction (0, 2, 0) with
    // radius 1 gives 2 * (1 / 2), so (0, 1, 0).
    glm::vec3 top = topPoint + dir * (topRadius / len);
    glm::vec3 bottom = bottomPoint + dir * (bottomRadius / len);
    glm::vec3 p = glm::dot(dir, top) > glm::dot(dir, bottom) ? top : bottom;
    lenth = glm::dot(dir, p);
    return p;
}

}  // namespace LMPhysics
