/*
 * Passes the body's position straight through to its object's transform; a body without an object
 * reads as the origin and ignores writes.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/physics/ShapeFields.h"

namespace host {

glm::vec3 Rigidbody::Position() const {
    return Object() ? transform().Position() : glm::vec3(0.0f);
}

void Rigidbody::SetPosition(const glm::vec3& world) {
    if (Object()) transform().SetPosition(world);
}

void Rigidbody::ReadFields(const nlohmann::json& fields, FieldContext& context) {
    Component::ReadFields(fields, context);
    // A missing field keeps the present value.
    isKinematic = shapefields::Bool(fields, "isKinematic", isKinematic);
}

nlohmann::json Rigidbody::WriteFields() const {
    return {{"isKinematic", isKinematic}};
}

}  // namespace host
