#pragma once
#include "character/SwayBoneColliderBase.h"

namespace LMPhysics {

// A plane through the collider's transform of `m_Center`, facing along the
// collider's axis `m_Direction`; particles stay on one side of it.
class SwayBonePlaneCollider : public SwayBoneColliderBase {
public:
    void Collide(glm::vec3& particlePosition, float particleRadius) override;

protected:
    void CachePlacement() override;

private:
    glm::vec3 m_normal{0.0f, 1.0f, 0.0f};
    glm::vec3 m_point{0.0f};
};

}  // namespace LMPhysics
