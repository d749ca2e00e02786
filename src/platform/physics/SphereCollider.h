#pragma once
#include "platform/physics/PrimitiveCollider.h"

namespace host {

// A sphere by centre and radius in the object's local space. A negative
// radius throws std::invalid_argument and keeps the radius it was.
// Template fields (beside the collider's and "center"): "radius".
class SphereCollider : public PrimitiveCollider {
public:
    float Radius() const { return m_radius; }
    void SetRadius(float radius);

    void ReadFields(const nlohmann::json& fields, FieldContext& context) override;
    nlohmann::json WriteFields() const override;

    // The entry of a ray of unit direction into a sphere: false when it
    // misses or starts inside. Capsules use it for their caps.
    static bool Enter(const glm::vec3& origin, const glm::vec3& direction, const glm::vec3& center,
                      float radius, float& t);

protected:
    bool CastLocal(const LocalRay& ray, float maxT, bool mirrored, LocalHit& hit) const override;
    host::Bounds LocalBounds() const override { return {Center(), glm::vec3(m_radius)}; }

private:
    float m_radius = 0.5f;
};

}  // namespace host
