#include "platform/physics/Rigidbody.h"

#include "platform/host/JsonFields.h"

namespace host {

glm::vec3 Rigidbody::Position() const {
    return Object() ? transform().Position() : glm::vec3(0.0f);
}

void Rigidbody::SetPosition(const glm::vec3& world) {
    if (Object()) transform().SetPosition(world);
}

void Rigidbody::ReadFields(const nlohmann::json& fields, FieldContext& context) {
    Component::ReadFields(fields, context);
    auto it = fields.find("isKinematic");
    if (it == fields.end()) return;
    if (!it->is_boolean()) ThrowFieldError("isKinematic", *it, "true or false");
    isKinematic = it->get<bool>();
}

nlohmann::json Rigidbody::WriteFields() const {
    return {{"isKinematic", isKinematic}};
}

}  // namespace host
