/*
 * Intersects a ray with a capsule in local space and keeps its radius, height and axis. CastLocal
 * first rejects rays that start inside, then takes the nearest entry among the cylinder side and
 * the two end spheres. HalfSegment gives the placement of the sphere centres to both the cast and
 * the bounds. The setters validate before they store, then report the changed shape.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/physics/ShapeFields.h"
#include "platform/physics/SphereCollider.h"

namespace host {

void CapsuleCollider::SetRadius(float radius) {
    shapefields::CheckSize(radius, "radius", "CapsuleCollider");
    m_radius = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    shapefields::CheckSize(height, "height", "CapsuleCollider");
    m_height = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    if (axis < 0 || axis > 2)
        throw std::invalid_argument("Failed to set 'direction' of CapsuleCollider: " + std::to_string(axis) +
                                    " is not an axis (0, 1 or 2).");
    m_direction = axis;
    ShapeChanged();
}

float CapsuleCollider::HalfSegment() const {
    // Height includes the caps: height 2 with radius 0.5 leaves 0.5, while height 0.8 would go
    // negative and is held at 0, a sphere.
    return std::max(0.0f, m_height * 0.5f - m_radius);
}

host::Bounds CapsuleCollider::LocalBounds() const {
    glm::vec3 extents(m_radius);
    extents[m_direction] += HalfSegment();
    return {Center(), extents};
}

bool CapsuleCollider::CastLocal(const LocalRay& ray, float maxT, bool, LocalHit& hit) const {
    const float scale = glm::length(ray.direction);
    // The negated test also turns away a NaN length.
    if (!(scale > 0.0f)) return false;
    const glm::vec3 unit = ray.direction / scale;
    glm::vec3 axis(0.0f);
    axis[m_direction] = 1.0f;
    const float half = HalfSegment();
    const glm::vec3 bottom = Center() - axis * half;
    const glm::vec3 top = Center() + axis * half;

    // A ray from inside does not hit: the origin's distance to the segment.
    const glm::vec3 fromBottom = ray.origin - bottom;
    // Clamping picks the nearest point of the segment, so the same distance test serves the side
    // and both caps.
    const float along = glm::clamp(glm::dot(fromBottom, axis), 0.0f, 2.0f * half);
    const glm::vec3 offAxis = fromBottom - axis * along;
    if (glm::dot(offAxis, offAxis) < m_radius * m_radius) return false;

    // The capsule is the union of the side of a cylinder and two spheres;
    // from outside, the first surface met is the nearest entry into any.
    float best = std::numeric_limits<float>::infinity();
    glm::vec3 normal(0.0f);
    // Removing the part along the axis reduces the side test to a ray against a circle.
    const glm::vec3 dPerp = unit - axis * glm::dot(unit, axis);
    const glm::vec3 oPerp = fromBottom - axis * glm::dot(fromBottom, axis);
    const float a = glm::dot(dPerp, dPerp);
    // A ray practically parallel to the axis has no usable side entry and would divide by almost
    // zero below; the caps decide.
    if (a > 1e-12f) {
        const float b = glm::dot(oPerp, dPerp);
        const float c = glm::dot(oPerp, oPerp) - m_radius * m_radius;
        // Here b is half the usual linear coefficient, so the factors 4 and 2 drop out of the
        // quadratic formula.
        const float discriminant = b * b - a * c;
        if (discriminant >= 0.0f) {
            const float s = (-b - std::sqrt(discriminant)) / a;
            const float height = glm::dot(fromBottom + unit * s, axis);
            // The cylinder is infinite, so an entry counts only between the sphere centres; beyond
            // them the caps form the surface.
            if (s >= 0.0f && height >= 0.0f && height <= 2.0f * half) {
                best = s;
                normal = oPerp + dPerp * s;
            }
        }
    }
    for (const glm::vec3& end : {bottom, top}) {
        float s = 0;
        if (SphereCollider::Enter(ray.origin, unit, end, m_radius, s) && s < best) {
            best = s;
            normal = ray.origin + unit * s - end;
        }
    }
    if (!std::isfinite(best)) return false;
    // Distances above are in local units along the unit direction. Dividing returns to the
    // caller's ray parameter: best 4 with a direction of length 2 gives t = 2.
    const float t = best / scale;
    if (t > maxT) return false;
    hit.t = t;
    // Left at its natural length, as Collider::Cast normalizes it.
    hit.normal = normal;
    return true;
}

void CapsuleCollider::ReadFields(const nlohmann::json& fields, FieldContext& context) {
    PrimitiveCollider::ReadFields(fields, context);
    SetRadius(FloatField(fields, "radius", m_radius));
    SetHeight(FloatField(fields, "height", m_height));
    SetDirection(IntegerField<int>(fields, "direction", m_direction));
}

nlohmann::json CapsuleCollider::WriteFields() const {
    auto fields = PrimitiveCollider::WriteFields();
    fields["radius"] = m_radius;
    fields["height"] = m_height;
    fields["direction"] = m_direction;
    return fields;
}

}  // namespace host
