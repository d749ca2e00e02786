#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/host/ComponentRegistry.h"
#include "platform/host/SceneObject.h"

namespace Lumara {

// A link from one graph view to a component on another object. It holds
// the object weakly and finds the component when asked, because a template
// attaches components in tree order: a field naming a later object's
// component is read before that component exists. A destroyed object or
// component answers null.
template <class T>
class ViewRef {
public:
    ViewRef() = default;
    ViewRef(const std::shared_ptr<T>& component)  // NOLINT: a component converts to its link
        : m_object(component ? component->ObjectPtr() : nullptr), m_component(component) {}
    static ViewRef OfObject(const std::shared_ptr<host::SceneObject>& object) {
        ViewRef ref;
        ref.m_object = object;
        return ref;
    }

    std::shared_ptr<T> Get() const {
        if (auto c = m_component.lock(); c && !c->IsDestroyed()) return c;
        auto object = m_object.lock();
        if (!object || object->IsDestroyed()) return nullptr;
        auto c = object->GetComponent<T>();
        m_component = c;
        return c;
    }
    std::shared_ptr<host::SceneObject> ObjectPtr() const {
        auto object = m_object.lock();
        return object && !object->IsDestroyed() ? object : nullptr;
    }
    bool operator==(const ViewRef& other) const { return Get() == other.Get(); }

private:
    std::weak_ptr<host::SceneObject> m_object;
    mutable std::weak_ptr<T> m_component;
};

// A transform named by a field: held through its object, which owns it.
class TransformRef {
public:
    TransformRef() = default;
    TransformRef(const std::shared_ptr<host::SceneObject>& object) : m_object(object) {}  // NOLINT
    host::Transform* Get() const {
        auto object = m_object.lock();
        return object && !object->IsDestroyed() ? &object->transform() : nullptr;
    }

private:
    std::weak_ptr<host::SceneObject> m_object;
};

// Template fields naming objects by path from the template root.
template <class Ref>
void ReadRefField(const nlohmann::json& fields, const char* name, host::FieldContext& context, Ref& out) {
    auto it = fields.find(name);
    if (it == fields.end() || it->is_null()) return;
    auto object = context.ResolveObject(*it);
    if (!object)
        throw std::runtime_error(std::string("Failed to read '") + name + "': no object " + it->dump() + ".");
    if constexpr (std::is_same_v<Ref, TransformRef>)
        out = TransformRef(object);
    else
        out = Ref::OfObject(object);
}
template <class Ref>
void ReadRefList(const nlohmann::json& fields, const char* name, host::FieldContext& context,
                 std::vector<Ref>& out) {
    auto it = fields.find(name);
    if (it == fields.end() || it->is_null()) return;
    if (!it->is_array())
        throw std::runtime_error(std::string("Failed to read '") + name + "': it must be an array.");
    out.clear();
    for (const auto& entry : *it) {
        Ref ref;
        nlohmann::json one = {{name, entry}};
        ReadRefField(one, name, context, ref);
        out.push_back(std::move(ref));
    }
}

// An object a view names without owning it: views name their own object or
// objects above it as often as below, and an owning link would keep a
// hierarchy alive through itself.
using ObjectLink = std::weak_ptr<host::SceneObject>;

// The linked object unless it is gone or destroyed.
inline std::shared_ptr<host::SceneObject> LiveObject(const ObjectLink& link) {
    auto object = link.lock();
    return object && !object->IsDestroyed() ? object : nullptr;
}

// Object fields; an unknown path throws, naming the field.
inline void ReadObjectField(const nlohmann::json& fields, const char* name, host::FieldContext& context,
                            ObjectLink& out) {
    auto it = fields.find(name);
    if (it == fields.end() || it->is_null()) return;
    auto object = context.ResolveObject(*it);
    if (!object)
        throw std::runtime_error(std::string("Failed to read '") + name + "': no object " + it->dump() + ".");
    out = object;
}
inline void ReadObjectList(const nlohmann::json& fields, const char* name, host::FieldContext& context,
                           std::vector<ObjectLink>& out) {
    auto it = fields.find(name);
    if (it == fields.end() || it->is_null()) return;
    if (!it->is_array())
        throw std::runtime_error(std::string("Failed to read '") + name + "': it must be an array.");
    std::vector<ObjectLink> read;
    for (const auto& entry : *it) {
        read.emplace_back();
        ReadObjectField(nlohmann::json{{name, entry}}, name, context, read.back());
    }
    out = std::move(read);
}

// An integer field; anything else throws, naming the field.
inline void ReadIntField(const nlohmann::json& fields, const char* name, int32_t& out) {
    auto it = fields.find(name);
    if (it == fields.end()) return;
    if (!it->is_number_integer() || *it < INT32_MIN || *it > INT32_MAX)
        throw std::invalid_argument(std::string("Failed to read '") + name +
                                    "': it must be a 32-bit integer.");
    out = it->get<int32_t>();
}

}  // namespace Lumara
