#pragma once
#include <glm/glm.hpp>

#include "platform/host/Component.h"

namespace Lumara {

// The two colours a selectable button's sprite switches between.
// Template fields: "Normal", "Selected" (arrays of four numbers).
class UIButtonStateColor : public host::Component {
public:
    glm::vec4 Normal{1.0f};
    glm::vec4 Selected{1.0f};

    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;
};

}  // namespace Lumara
