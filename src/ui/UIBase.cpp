#include "ui/UIBase.h"

#include "platform/host/ComponentRegistry.h"

namespace FrameWork {

void UIBase::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    Component::ReadFields(fields, context);
    if (!fields.contains("RefObjects")) return;
    const auto& list = fields["RefObjects"];
    if (!list.is_array()) throw std::invalid_argument("Failed to read 'RefObjects': it must be an array.");
    for (const auto& entry : list) {
        if (!entry.is_object() || !entry.contains("key") || !entry["key"].is_string())
            throw std::invalid_argument("Failed to read 'RefObjects': every entry needs a text 'key'.");
        RefObject ref;
        ref.key = entry["key"].get<std::string>();
        ref.object = context.ResolveObject(entry);
        ref.component = entry.value("component", std::string());
        RefObjects.push_back(std::move(ref));
    }
}

const UIBase::RefObject* UIBase::FindRef(const std::string& name) const {
    for (const auto& ref : RefObjects)
        if (ref.key == name) return &ref;
    return nullptr;
}

void UIBase::InvalidCast(const std::string& name, const char* asked) {
    throw std::runtime_error("Failed to get the reference '" + name + "': it is not " + asked +
                             " (invalid cast).");
}

}  // namespace FrameWork
