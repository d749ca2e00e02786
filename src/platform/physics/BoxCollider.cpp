/*
 * Intersects a ray with an axis-aligned box in local space and handles the box's size and its
 * template field. CastLocal narrows one interval of t over the three pairs of faces, and what
 * remains is the stretch inside the box.
 */
#include "platform/physics/BoxCollider.h"

#include <limits>

#include "platform/physics/ShapeFields.h"

namespace host {

void BoxCollider::SetSize(const glm::vec3& size) {
    // Checked before the assignment, so a rejected size changes nothing.
    shapefields::CheckSize(size, "size", "BoxCollider");
    m_size = size;
    ShapeChanged();
}

bool BoxCollider::CastLocal(const LocalRay& ray, float maxT, bool, LocalHit& hit) const {
    const glm::vec3 low = Center() - m_size * 0.5f;
    const glm::vec3 high = Center() + m_size * 0.5f;
    float enter = -std::numeric_limits<float>::infinity();
    float leave = std::numeric_limits<float>::infinity();
    int enterAxis = -1;
    for (int axis = 0; axis < 3; ++axis) {
        const float o = ray.origin[axis];
        const float d = ray.direction[axis];
        if (d == 0.0f) {
            // Parallel to this pair of faces: inside the slab or never.
            if (o < low[axis] || o > high[axis]) return false;
            continue;
        }
        const float inverse = 1.0f / d;
        float near = (low[axis] - o) * inverse;
        float far = (high[axis] - o) * inverse;
        // A ray running towards the negative side meets the high face first.
        if (near > far) std::swap(near, far);
        if (near > enter) {
            enter = near;
            enterAxis = axis;
        }
        if (far < leave) leave = far;
        if (enter > leave) return false;
    }
    // Entering behind the origin means the origin is inside the box.
    if (enterAxis < 0 || enter < 0.0f || enter > maxT) return false;
    // For a box of size 2 at the origin and a ray from x = -5 along +x, the interval is 4 to 6, so
    // t is 4 and the normal is -x.
    hit.t = enter;
    hit.normal = glm::vec3(0.0f);
    hit.normal[enterAxis] = ray.direction[enterAxis] > 0.0f ? -1.0f : 1.0f;
    return true;
}

void BoxCollider::ReadFields(const nlohmann::json& fields, FieldContext& context) {
    PrimitiveCollider::ReadFields(fields, context);
    SetSize(shapefields::Vec3(fields, "size", m_size));
}

nlohmann::json BoxCollider::WriteFields() const {
    auto fields = PrimitiveCollider::WriteFields();
    fields["size"] = shapefields::Write(m_size);
    return fields;
}

}  // namespace host
