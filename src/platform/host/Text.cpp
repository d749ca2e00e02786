/*
 * Loads and saves the element's text as the JSON field "text"; a missing or non-string value
 * leaves the current text unchanged.
 */
#include "platform/host/Text.h"

namespace host {

void Text::ReadFields(const nlohmann::json& fields, FieldContext& context) {
    Component::ReadFields(fields, context);
    if (auto it = fields.find("text"); it != fields.end() && it->is_string()) text = it->get<std::string>();
}

nlohmann::json Text::WriteFields() const {
    return {{"text", text}};
}

}  // namespace host
