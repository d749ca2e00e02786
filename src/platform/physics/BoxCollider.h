#pragma once
#include "platform/physics/PrimitiveCollider.h"

namespace host {

// A box by centre and full size in the object's local space. A negative
// size throws std::invalid_argument and keeps the box it was.
// Template fields (beside the collider's and "center"): "size".
class BoxCollider : public PrimitiveCollider {
public:
    const glm::vec3& Size() const { return m_size; }
    void SetSize(const glm::vec3& size);

    void ReadFields(const nlohmann::json& fields, FieldContext& context) override;
    nlohmann::json WriteFields() const override;

protected:
    bool CastLocal(const LocalRay& ray, float maxT, bool mirrored, LocalHit& hit) const override;
    host::Bounds LocalBounds() const override { return {Center(), m_size * 0.5f}; }

private:
    glm::vec3 m_size{1.0f};
};

}  // namespace host
