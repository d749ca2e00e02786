/*
 * Answers support queries on a triangle, the corner farthest along a direction, and gives access
 * to corners by index.
 */
#include "character/Triangle.h"

#include <initializer_list>

#include <glm/geometric.hpp>

namespace LMPhysics {

glm::vec3 Triangle::Vertex(int i) const {
    switch (i) {
        case 0:
            return v1;
        case 1:
            return v2;
        case 2:
            return v3;
        default:
            return glm::vec3(0.0f);
    }
}

glm::vec3 Triangle::ExtremePoint(const glm::vec3& dir, float& lenth) const {
    glm::vec3 best = v1;
    float bestDot = glm::dot(dir, v1);
    // A projection over a triangle peaks at a corner, so three dot products suffice. `lenth`
    // scales with the length of `dir`.
    for (const glm::vec3* v : {&v2, &v3}) {
        float d = glm::dot(dir, *v);
        if (d >= bestDot) {
            bestDot = d;
            best = *v;
        }
    }
    lenth = bestDot;
    return best;
}

}  // namespace LMPhysics
