#pragma once
#include <glm/vec3.hpp>

#include "character/GJKInterface.h"

namespace LMPhysics {

// Boolean Gilbert-Johnson-Keerthi test on two support shapes, with a fixed
// step budget: a pair that needs more than 50 support steps is answered as
// not intersecting.
class GJK {
public:
    static constexpr int kMaxSteps = 50;

    static bool GJKIntersect(const GJKInterface& a, const GJKInterface& b);
    // The support point of the Minkowski difference a - b along dir; maxS is
    // the projection of a's point on dir, minS that of b's point on -dir.
    static glm::vec3 SUPPORT(const GJKInterface& a, const GJKInterface& b, const glm::vec3& dir, float& minS,
                             float& maxS);
    // Reduces the simplex s[0..n) to the feature nearest the origin and answers
    // the next search direction; n becomes 0 when the origin is enclosed.
    static glm::vec3 UpdateSimplex(glm::vec3* s, int& n);
};

}  // namespace LMPhysics
