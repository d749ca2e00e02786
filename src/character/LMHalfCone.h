#pragma once
#include <vector>

#include "character/LMCone.h"

namespace LMPhysics {

// The current tapered body piece of a body collider: a truncated cone with
// its narrow end at the top. The collision code reads only the two centres
// and radii; `virtualCone` is the whole cone the piece belongs to.
class LMHalfCone {
public:
    LMHalfCone() = default;
    LMHalfCone(const glm::vec3& _topPoint, float _topRadius, const glm::vec3& _bottomPoint,
               float _bottomRadius);
    void UpdatePos(const glm::vec3& _topPoint, float _topRadius, const glm::vec3& _bottomPoint,
                   float _bottomRadius);
    // Draws the debug points as small spheres on a debug-drawing pass:
    // closest point green, projection blue, the two recover points red.
    void DrawCollideInfo() const;

    glm::vec3 topPoint{0.0f};
    glm::vec3 bottomPoint{0.0f};
    float topRadius = 0.0f;
    float bottomRadius = 0.0f;
    LMCone virtualCone;
    // For drawing only.
    std::vector<glm::vec3> collidePoints;
    std::vector<glm::vec3> collidePointsNewPos;
    glm::vec3 closetDebugPoint{0.0f};
    glm::vec3 recoverDebugPoint1{0.0f};
    glm::vec3 recoverDebugPoint2{0.0f};
    glm::vec3 projDebugPoint{0.0f};
};

}  // namespace LMPhysics
