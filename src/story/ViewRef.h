#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/host/ComponentRegistry.h"
#include "platform/host/SceneObject.h"

namespace Lumara {

// An object a view names without owning it: views name their own object or
// objects above it as often as below, and an owning link would keep a
// hierarchy alive through itself.
using ObjectLink = std::weak_ptr<host::SceneObject>;

// The linked object unless it is gone or destroyed.
inline std::shared_ptr<host::SceneObject> LiveObject(const ObjectLink& link) {
    auto object = link.lock();
    return object && !object->IsDestroyed() ? object : nullptr;
}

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
        std::shared_ptr<host::SceneObject> object = ObjectPtr();
        if (!object) return nullptr;
        auto c = object->GetComponent<T>();
        m_component = c;
        return c;
    }
    std::shared_ptr<host::SceneObject> ObjectPtr() const { return LiveObject(m_object); }
    bool operator==(const ViewRef& other) const { return Get() == other.Get(); }

private:
    ObjectLink m_object;
    mutable std::weak_ptr<T> m_component;
};

// A transform named by a field: held through its object, which owns it.
class TransformRef {
public:
    TransformRef() = default;
    TransformRef(const std::shared_ptr<host::SceneObject>& object) : m_object(object) {}  // NOLINT
    host::Transform* Get() const {
        auto object = ObjectPtr();
        return object ? &object->transform() : nullptr;
    }
    std::shared_ptr<host::SceneObject> ObjectPtr() const { return LiveObject(m_object); }

private:
    ObjectLink m_object;
};

namespace ref_detail {

inline void Assign(ObjectLink& out, const std::shared_ptr<host::SceneObject>& object) {
    out = object;
}
inline void Assign(TransformRef& out, const std::shared_ptr<host::SceneObject>& object) {
    out = TransformRef(object);
}
template <class T>
void Assign(ViewRef<T>& out, const std::shared_ptr<host::SceneObject>& object) {
    out = ViewRef<T>::OfObject(object);
}

inline std::shared_ptr<host::SceneObject> ObjectOf(const ObjectLink& ref) {
    return LiveObject(ref);
}
inline std::shared_ptr<host::SceneObject> ObjectOf(const TransformRef& ref) {
    return ref.ObjectPtr();
}
template <class T>
std::shared_ptr<host::SceneObject> ObjectOf(const ViewRef<T>& ref) {
    return ref.ObjectPtr();
}

// The names from the topmost ancestor of `object` down to it.
inline std::vector<std::string> NamesDownTo(const host::SceneObject* object) {
    std::vector<std::string> names;
    for (; object; object = object->transform().Parent()) names.insert(names.begin(), object->Name());
    return names;
}

// A reference written by a clone: {"from": names down to the writer's
// object, "path": names down to the object named}. The clone root is the
// writer's object or one of its ancestors, and while the clone's fields
// are read it still bears the original's name: the object is found below
// it when the two share the hierarchy up to there. Null when it lies
// outside the clone.
inline std::shared_ptr<host::SceneObject> ResolveCloned(const nlohmann::json& value,
                                                        const host::FieldContext& context) {
    const auto& from = value.at("from");
    const auto& path = value.at("path");
    auto* root = context.Root();
    if (!root || !from.is_array() || !path.is_array()) return nullptr;
    // From the writer's object up: the nearest ancestor bearing the root's
    // name that the object named lies below.
    for (size_t i = std::min(from.size(), path.size()); i-- > 0;) {
        if (from[i] != root->Name()) continue;
        bool below = true;
        for (size_t k = 0; k < i && below; ++k) below = path[k] == from[k];
        std::string rest;
        for (size_t k = i + 1; k < path.size() && below; ++k) {
            below = path[k].is_string();
            if (!below) break;
            if (!rest.empty()) rest += '/';
            rest += path[k].get<std::string>();
        }
        if (!below || path[i] != from[i]) continue;
        if (auto object = context.ResolveObject(rest)) return object;
    }
    return nullptr;
}

inline bool IsCloned(const nlohmann::json& value) {
    return value.is_object() && value.contains("from") && value.contains("path");
}

}  // namespace ref_detail

// Template fields naming objects by path from the template root, into an
// ObjectLink, a TransformRef or a ViewRef. An unknown path throws, naming
// the field; a reference a clone wrote to an object outside the clone reads
// as none.
template <class Ref>
void ReadRefField(const nlohmann::json& fields, const char* name, host::FieldContext& context, Ref& out) {
    auto it = fields.find(name);
    if (it == fields.end() || it->is_null()) return;
    if (ref_detail::IsCloned(*it)) {
        out = Ref();
        if (auto object = ref_detail::ResolveCloned(*it, context)) ref_detail::Assign(out, object);
        return;
    }
    auto object = context.ResolveObject(*it);
    if (!object)
        throw std::runtime_error(std::string("Failed to read '") + name + "': no object " + it->dump() + ".");
    ref_detail::Assign(out, object);
}
// A list either read whole or, on a bad entry, left as it was.
template <class Ref>
void ReadRefList(const nlohmann::json& fields, const char* name, host::FieldContext& context,
                 std::vector<Ref>& out) {
    auto it = fields.find(name);
    if (it == fields.end() || it->is_null()) return;
    if (!it->is_array())
        throw std::runtime_error(std::string("Failed to read '") + name + "': it must be an array.");
    std::vector<Ref> read;
    for (const auto& entry : *it) {
        read.emplace_back();
        ReadRefField(nlohmann::json{{name, entry}}, name, context, read.back());
    }
    out = std::move(read);
}

// The field value a clone of `self` reads back as `ref`; null for none.
template <class Ref>
nlohmann::json WriteRef(const host::Component& self, const Ref& ref) {
    auto object = ref_detail::ObjectOf(ref);
    if (!object || !self.Object()) return nullptr;
    return {{"from", ref_detail::NamesDownTo(self.Object())},
            {"path", ref_detail::NamesDownTo(object.get())}};
}
template <class Ref>
nlohmann::json WriteRefList(const host::Component& self, const std::vector<Ref>& refs) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& ref : refs) list.push_back(WriteRef(self, ref));
    return list;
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
