/*
 * Helpers that read object references and enumeration numbers from a component's JSON fields. A
 * reference or number under an absent key gives the caller's fallback, and a malformed value ends
 * in host::ThrowFieldError with the key. Host objects are looked up through the FieldContext
 * passed in.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/host/ComponentRegistry.h"
#include "platform/host/JsonFields.h"

namespace LMPhysics::rigfields {

// Template references of the rig's components. A reference that names no
// object of the tree is a broken template and fails the build; null clears.

inline std::shared_ptr<host::SceneObject> ObjectRef(const nlohmann::json& fields, const char* key,
                                                    host::FieldContext& context,
                                                    std::shared_ptr<host::SceneObject> fallback) {
    auto it = fields.find(key);
    if (it == fields.end()) return fallback;
    if (it->is_null()) return nullptr;
    auto object = context.ResolveObject(*it);
    if (!object) host::ThrowFieldError(key, *it, "a reference to an object of the tree");
    return object;
}

// Has no fallback: an absent key and a null both give an empty list, so a caller that wants to
// keep its present list has to test for the key first.
inline std::vector<std::shared_ptr<host::SceneObject>> ObjectRefs(const nlohmann::json& fields,
                                                                  const char* key,
                                                                  host::FieldContext& context) {
    std::vector<std::shared_ptr<host::SceneObject>> out;
    auto it = fields.find(key);
    if (it == fields.end() || it->is_null()) return out;
    if (!it->is_array()) host::ThrowFieldError(key, *it, "an array of object references");
    for (const auto& ref : *it) {
        // A null element stays in the result as a null pointer, so later entries keep their index.
        auto object = ref.is_null() ? nullptr : context.ResolveObject(ref);
        if (!ref.is_null() && !object)
            host::ThrowFieldError(key, ref, "a reference to an object of the tree");
        out.push_back(object);
    }
    return out;
}

// An enumeration stored as its number, from 0 to `last`.
template <class E>
E EnumField(const nlohmann::json& fields, const char* key, E fallback, int last) {
    int value = host::IntegerField<int>(fields, key, static_cast<int>(fallback));
    // With `last` 2, the values 0, 1 and 2 pass while -1 and 3 fail, so the cast cannot produce a
    // number past the enumeration.
    if (value < 0 || value > last)
        host::ThrowFieldError(key, fields[key], "a value from 0 to " + std::to_string(last));
    return static_cast<E>(value);
}

}  // namespace LMPhysics::rigfields
