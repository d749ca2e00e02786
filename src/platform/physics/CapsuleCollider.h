#pragma once
#include "platform/physics/PrimitiveCollider.h"

namespace host {

// A capsule in the object's local space: a segment along the axis
// `direction` (0 x, 1 y, 2 z) through `center`, swept by `radius`; `height`
// is the whole length, caps included (a height below twice the radius
// leaves a sphere). A negative radius or height, or an axis outside 0..2,
// throws std::invalid_argument and keeps the value it was.
// Template fields (beside the collider's and "center"): "radius", "height",
// "direction".
class CapsuleCollider : public PrimitiveCollider {
public:
    float Radius() const { return m_radius; }
    void SetRadius(float radius);
    float Height() const { return m_height; }
    void SetHeight(float height);
    int Direction() const { return m_direction; }
    void SetDirection(int axis);

    void ReadFields(const nlohmann::json& fields, FieldContext& context) override;
    nlohmann::json WriteFields() const override;

protected:
    bool CastLocal(const LocalRay& ray, float maxT, bool mirrored, LocalHit& hit) const override;
    host::Bounds LocalBounds() const override;

private:
    // Half the length of the inner segment.
    float HalfSegment() const;
    float m_radius = 0.5f;
    float m_height = 2.0f;
    int m_direction = 1;
};

}  // namespace host
