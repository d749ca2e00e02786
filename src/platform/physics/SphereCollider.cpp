#include "platform/physics/SphereCollider.h"

#include <cmath>

#include "platform/physics/ShapeFields.h"

namespace host {

void SphereCollider::SetRadius(float radius) {
    shapefields::CheckSize(radius, "radius", "SphereCollider");
    m_radius = radius;
    ShapeChanged();
}

bool SphereCollider::Enter(const glm::vec3& origin, const glm::vec3& direction, const glm::vec3& center,
                           float radius, float& t) {
    const glm::vec3 offset = origin - center;
    const float c = glm::dot(offset, offset) - radius * radius;
    if (c < 0.0f) return false;  // starts inside
    const float b = glm::dot(offset, direction);
    const float discriminant = b * b - c;
    if (discriminant < 0.0f) return false;
    t = -b - std::sqrt(discriminant);
    return t >= 0.0f;
}

bool SphereCollider::CastLocal(const LocalRay& ray, float maxT, bool, LocalHit& hit) const {
    // Solved along the unit local direction; its length turns local
    // distances back into world ones.
    const float scale = glm::length(ray.direction);
    if (!(scale > 0.0f)) return false;
    const glm::vec3 unit = ray.direction / scale;
    float s = 0;
    if (!Enter(ray.origin, unit, m_center, m_radius, s)) return false;
    const float t = s / scale;
    if (t > maxT) return false;
    hit.t = t;
    hit.normal = ray.origin + unit * s - m_center;
    return true;
}

void SphereCollider::ReadFields(const nlohmann::json& fields, FieldContext& context) {
    Collider::ReadFields(fields, context);
    const glm::vec3 center = shapefields::Vec3(fields, "center", m_center);
    SetRadius(FloatField(fields, "radius", m_radius));
    SetCenter(center);
}

nlohmann::json SphereCollider::WriteFields() const {
    auto fields = Collider::WriteFields();
    fields["center"] = shapefields::Write(m_center);
    fields["radius"] = m_radius;
    return fields;
}

}  // namespace host
