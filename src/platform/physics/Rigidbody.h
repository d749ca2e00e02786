#pragma once
#include <glm/glm.hpp>

#include "platform/host/Component.h"

namespace host {

// A body on an object, for code that places objects through their body.
// Nothing is simulated: `position` is the object's world position, and
// writing it moves the object at once. Template field: "isKinematic".
class Rigidbody : public Component {
public:
    bool isKinematic = false;

    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& world);

    void ReadFields(const nlohmann::json& fields, FieldContext& context) override;
    nlohmann::json WriteFields() const override;
};

}  // namespace host
