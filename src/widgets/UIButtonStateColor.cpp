/*
 * Reads a button's two state colours from template fields and writes them back in the same red,
 * green, blue, alpha order.
 */
#include "widgets/UIButtonStateColor.h"

#include "platform/host/JsonFields.h"

namespace Lumara {

namespace {

glm::vec4 ColorField(const nlohmann::json& fields, const char* key, glm::vec4 fallback) {
    auto it = fields.find(key);
    // A missing key keeps the colour the component already has.
    if (it == fields.end()) return fallback;
    // A present key must hold an array of exactly four entries; three without an alpha are
    // reported as a field error.
    if (!it->is_array() || it->size() != 4) host::ThrowFieldError(key, *it, "four numbers");
    glm::vec4 out;
    for (int i = 0; i < 4; ++i) out[i] = host::FloatField((*it)[static_cast<size_t>(i)], key);
    return out;
}

}  // namespace

void UIButtonStateColor::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    Component::ReadFields(fields, context);
    Normal = ColorField(fields, "Normal", Normal);
    Selected = ColorField(fields, "Selected", Selected);
}

nlohmann::json UIButtonStateColor::WriteFields() const {
    return {{"Normal", {Normal.r, Normal.g, Normal.b, Normal.a}},
            {"Selected", {Selected.r, Selected.g, Selected.b, Selected.a}}};
}

}  // namespace Lumara
