#pragma once
#include <glm/glm.hpp>

#include "platform/host/Component.h"

namespace host {

enum class LightType { Spot = 0, Directional = 1, Point = 2 };

// A light's settings; nothing is lit here. Template fields: "lightType"
// ("Directional", "Point", "Spot"), "color", "intensity", "range".
class Light : public Component {
public:
    LightType type = LightType::Directional;
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    float range = 10.0f;

    void ReadFields(const nlohmann::json& fields, FieldContext& context) override;
    nlohmann::json WriteFields() const override;
};

}  // namespace host
