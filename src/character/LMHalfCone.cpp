#include "character/LMHalfCone.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "character/RigVector.h"
#include "platform/host/DebugDraw.h"

namespace LMPhysics {

LMHalfCone::LMHalfCone(const glm::vec3& _topPoint, float _topRadius, const glm::vec3& _bottomPoint,
                       float _bottomRadius) {
    UpdatePos(_topPoint, _topRadius, _bottomPoint, _bottomRadius);
}

void LMHalfCone::UpdatePos(const glm::vec3& _topPoint, float _topRadius, const glm::vec3& _bottomPoint,
                           float _bottomRadius) {
    topPoint = _topPoint;
    topRadius = _topRadius;
    bottomPoint = _bottomPoint;
    bottomRadius = _bottomRadius;
    float L = glm::length(topPoint - bottomPoint);
    glm::vec3 u = unit(topPoint - bottomPoint);
    float ratio = topRadius / bottomRadius;
    // Distance from the top centre to the apex; infinite for equal radii.
    float h = ratio * L / (1.0f - ratio);
    glm::vec3 apex = topPoint;
    // Only the axis components move to infinity: infinity times a zero
    // component would otherwise turn the others into NaN.
    for (int i = 0; i < 3; ++i)
        if (u[i] != 0.0f) apex[i] += h * u[i];
    virtualCone = LMCone(apex, -u, std::atan(topRadius / h), L + h);
}

void LMHalfCone::DrawCollideInfo() const {
    using host::DebugDraw;
    constexpr float kPointRadius = 0.02f;
    DebugDraw::SetColor({0.0f, 1.0f, 0.0f, 1.0f});
    DebugDraw::DrawWireSphere(closetDebugPoint, kPointRadius);
    DebugDraw::SetColor({0.0f, 0.0f, 1.0f, 1.0f});
    DebugDraw::DrawWireSphere(projDebugPoint, kPointRadius);
    DebugDraw::SetColor({1.0f, 0.0f, 0.0f, 1.0f});
    DebugDraw::DrawWireSphere(recoverDebugPoint1, kPointRadius);
    DebugDraw::DrawWireSphere(recoverDebugPoint2, kPointRadius);
}

}  // namespace LMPhysics
