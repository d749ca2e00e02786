/*
 * Intersects rays with a sphere in local space and keeps its radius valid. CastLocal hands a
 * unit-length ray to Enter, which solves the quadratic and is also open to other shapes.
 */
#include "platform/physics/SphereCollider.h"

#include <cmath>

#include "platform/physics/ShapeFields.h"

namespace host {

void SphereCollider::SetRadius(float radius) {
    // Checked before anything is stored, so a throw leaves both radius and stamp unchanged.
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
    // The smaller root is the entry point. From 5 units away, aimed at the centre of a sphere of
    // radius 1: b = -5, c = 24, the discriminant is 1 and t = 4.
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
    if (!Enter(ray.origin, unit, Center(), m_radius, s)) return false;
    // With a local direction of length 2, a local distance of 4 is a world distance of 2.
    const float t = s / scale;
    if (t > maxT) return false;
    hit.t = t;
    hit.normal = ray.origin + unit * s - Center();
    return true;
}

void SphereCollider::ReadFields(const nlohmann::json& fields, FieldContext& context) {
    PrimitiveCollider::ReadFields(fields, context);
    SetRadius(FloatField(fields, "radius", m_radius));
}

nlohmann::json SphereCollider::WriteFields() const {
    auto fields = PrimitiveCollider::WriteFields();
    fields["radius"] = m_radius;
    return fields;
}

}  // namespace host
