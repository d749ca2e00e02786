#pragma once
#include <memory>
#include <string_view>

#include <nlohmann/json.hpp>

namespace host {
class FieldContext;
class SceneObject;
}  // namespace host

namespace uikit {

class UIEventDelegateList;

// Object references of the toolkit's template fields, read as the host reads
// them elsewhere: {"ref": "Child/Sub"} or the path as a text, from the root
// of the tree being built ("" or "." for the root), null for none. Both leave
// their output as it is when the key is absent and throw
// std::invalid_argument naming the field, changing nothing, when a value is
// not a reference or names no object of the tree: a control whose target
// went missing would otherwise act on nothing without a word.
void ReadObject(const nlohmann::json& fields, std::string_view key, const host::FieldContext& context,
                std::weak_ptr<host::SceneObject>& out);

// Template bindings [{"target": <reference>, "message": "OnOpenFinished"}]
// added to `list` after the entries it has.
void ReadDelegates(const nlohmann::json& fields, std::string_view key, const host::FieldContext& context,
                   UIEventDelegateList& list);

}  // namespace uikit
