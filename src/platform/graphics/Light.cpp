/*
 * Reads a light's settings from JSON fields and writes them back under the same keys. The type
 * travels as a name, and both directions fall back to Directional.
 */
#include "platform/graphics/Light.h"

namespace host {

namespace {
const char* LightTypeName(LightType type) {
    switch (type) {
        case LightType::Spot:
            return "Spot";
        case LightType::Point:
            return "Point";
        case LightType::Directional:
            break;
    }
    return "Directional";
}
}  // namespace

// A field that is missing or of the wrong JSON type leaves the current value as it is. An unknown
// type name is different: it sets Directional.
void Light::ReadFields(const nlohmann::json& fields, FieldContext& context) {
    Component::ReadFields(fields, context);
    if (fields.contains("lightType") && fields["lightType"].is_string()) {
        std::string name = fields["lightType"].get<std::string>();
        type = name == "Spot" ? LightType::Spot : name == "Point" ? LightType::Point : LightType::Directional;
    }
    if (fields.contains("color")) {
        const auto& c = fields["color"];
        // All four channels are checked before any is assigned, so a bad colour is never half
        // applied.
        if (c.is_array() && c.size() == 4 && c[0].is_number() && c[1].is_number() && c[2].is_number() &&
            c[3].is_number())
            color = {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c[3].get<float>()};
    }
    if (fields.contains("intensity") && fields["intensity"].is_number())
        intensity = fields["intensity"].get<float>();
    if (fields.contains("range") && fields["range"].is_number()) range = fields["range"].get<float>();
}

// The colour goes out as an array of four numbers, the shape ReadFields accepts.
nlohmann::json Light::WriteFields() const {
    return {{"lightType", LightTypeName(type)},
            {"color", {color.r, color.g, color.b, color.a}},
            {"intensity", intensity},
            {"range", range}};
}

}  // namespace host
