#pragma once
#include "character/SwayBoneColliderBase.h"

namespace LMPhysics {

// A sphere, or a capsule along `m_Direction` when `m_Height` exceeds twice
// `m_Radius`, around the collider's own transform of `m_Center`.
class SwayBoneCollider : public SwayBoneColliderBase {
public:
    float m_Radius = 0.5f;
    float m_Height = 0.0f;

    void Collide(glm::vec3& particlePosition, float particleRadius) override;
    // Tools call it after editing: radius and height never go below 0.
    void OnValidate();

    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;

protected:
    void CachePlacement() override;

private:
    float m_worldRadius = 0.0f;
    bool m_isSphere = true;
    glm::vec3 m_c0{0.0f};  // the sphere's centre, or the capsule's first centre
    glm::vec3 m_c1{0.0f};
};

}  // namespace LMPhysics
