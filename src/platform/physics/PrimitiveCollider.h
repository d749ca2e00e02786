#pragma once
#include "platform/physics/Collider.h"
#include "platform/physics/ShapeFields.h"

namespace host {

// What the box, sphere and capsule share: a centre in the object's local
// space. Template field (beside the collider's): "center".
class PrimitiveCollider : public Collider {
public:
    const glm::vec3& Center() const { return m_center; }
    void SetCenter(const glm::vec3& center) {
        m_center = center;
        ShapeChanged();
    }

    void ReadFields(const nlohmann::json& fields, FieldContext& context) override {
        Collider::ReadFields(fields, context);
        SetCenter(shapefields::Vec3(fields, "center", m_center));
    }
    nlohmann::json WriteFields() const override {
        auto fields = Collider::WriteFields();
        fields["center"] = shapefields::Write(m_center);
        return fields;
    }

private:
    glm::vec3 m_center{0.0f};
};

}  // namespace host
