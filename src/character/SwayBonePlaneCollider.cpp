#include "character/SwayBonePlaneCollider.h"

#include <glm/geometric.hpp>

namespace LMPhysics {

void SwayBonePlaneCollider::CachePlacement() {
    const host::Transform& t = transform();
    m_normal = t.TransformDirection(LocalAxis());
    m_point = t.TransformPoint(m_Center);
}

// The particle's radius plays no part: the plane holds its centre.
void SwayBonePlaneCollider::Collide(glm::vec3& particlePosition, float) {
    Place();
    float d = glm::dot(particlePosition - m_point, m_normal);
    if (m_Bound == Bound::Outside ? d < 0.0f : d > 0.0f) particlePosition -= m_normal * d;
}

}  // namespace LMPhysics
