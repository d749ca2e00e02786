/*
 * Keeps a particle outside, or inside, a sphere or capsule placed by the collider's transform.
 * Each query refreshes the world centres and radius unless `BeginStep` has pinned them, then hands
 * them to the `particlepush` helpers.
 */
#include "character/SwayBoneCollider.h"

#include <algorithm>
#include <cmath>

#include "character/ParticlePush.h"
#include "platform/host/JsonFields.h"

namespace LMPhysics {

void SwayBoneCollider::CachePlacement() {
    const host::Transform& t = transform();
    m_worldRadius = m_Radius * std::abs(t.LossyScale().x);
    // Half the distance between the cap centres: height 2 with radius 0.5 gives 0.5, while height
    // 1 gives 0 and makes a sphere.
    float h = m_Height * 0.5f - m_Radius;
    m_isSphere = h <= 0.0f;
    if (m_isSphere) {
        m_c0 = t.TransformPoint(m_Center);
        return;
    }
    glm::mat4 world = t.LocalToWorld();
    glm::vec3 axis = LocalAxis() * h;
    m_c0 = glm::vec3(world * glm::vec4(m_Center - axis, 1.0f));
    m_c1 = glm::vec3(world * glm::vec4(m_Center + axis, 1.0f));
}

void SwayBoneCollider::Collide(glm::vec3& particlePosition, float particleRadius) {
    Place();
    const bool inside = m_Bound == Bound::Inside;
    // The particle's own radius is folded in here: radii 0.5 and 0.1 hold its centre within 0.4
    // inside, or beyond 0.6 outside.
    const float r = inside ? m_worldRadius - particleRadius : m_worldRadius + particleRadius;
    if (!m_isSphere) {
        particlepush::Capsule(particlePosition, m_c0, m_c1, r, inside);
    } else if (inside) {
        particlepush::IntoSphere(particlePosition, m_c0, r);
    } else {
        particlepush::OutOfSphere(particlePosition, m_c0, r);
    }
}

void SwayBoneCollider::OnValidate() {
    m_Radius = std::max(m_Radius, 0.0f);
    m_Height = std::max(m_Height, 0.0f);
}

void SwayBoneCollider::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    SwayBoneColliderBase::ReadFields(fields, context);
    m_Radius = host::FloatField(fields, "m_Radius", m_Radius);
    m_Height = host::FloatField(fields, "m_Height", m_Height);
}

}  // namespace LMPhysics
