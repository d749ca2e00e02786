/*
 * Reads two kinds of JSON template field into object links: a single weak reference and a list of
 * delegate bindings. Both readers pass each value through Resolve, which gives null for a JSON
 * null and throws when the context finds no object.
 */
#include "platform/uikit/UikitRefFields.h"

#include <vector>

#include "platform/host/ComponentRegistry.h"
#include "platform/host/JsonFields.h"
#include "platform/uikit/UIEventDelegate.h"

namespace uikit {

namespace {

std::shared_ptr<host::SceneObject> Resolve(const nlohmann::json& value, std::string_view key,
                                           const host::FieldContext& context) {
    // Null is tested before the lookup so that callers can tell "none" from a failed lookup:
    // ReadObject stores it as an empty reference, ReadDelegates refuses it.
    if (value.is_null()) return nullptr;
    auto object = context.ResolveObject(value);
    if (!object) host::ThrowFieldError(key, value, "a reference to an object of the tree");
    return object;
}

}  // namespace

void ReadObject(const nlohmann::json& fields, std::string_view key, const host::FieldContext& context,
                std::weak_ptr<host::SceneObject>& out) {
    auto it = fields.find(key);
    if (it == fields.end()) return;
    out = Resolve(*it, key, context);
}

void ReadDelegates(const nlohmann::json& fields, std::string_view key, const host::FieldContext& context,
                   UIEventDelegateList& list) {
    auto it = fields.find(key);
    if (it == fields.end()) return;
    if (!it->is_array()) host::ThrowFieldError(key, *it, "an array of bindings");
    std::vector<UIEventDelegate> bindings;
    for (const auto& entry : *it) {
        // entry.end() stands for "missing", so a non-object entry is refused like one lacking a
        // key, before message is dereferenced.
        const auto target = entry.is_object() ? entry.find("target") : entry.end();
        const auto message = entry.is_object() ? entry.find("message") : entry.end();
        if (target == entry.end() || message == entry.end() || !message->is_string() ||
            message->get_ref<const std::string&>().empty())
            host::ThrowFieldError(key, entry, "a binding with a target and a message");
        auto object = Resolve(*target, key, context);
        if (!object) host::ThrowFieldError(key, entry, "a binding with a target and a message");
        bindings.push_back(UIEventDelegate::Binding(object, message->get<std::string>()));
    }
    // Added after the whole array has passed: a bad third binding leaves the first two out as
    // well.
    for (auto& binding : bindings) list.Add(std::move(binding));
}

}  // namespace uikit
