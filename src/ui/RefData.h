#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "platform/host/Component.h"
#include "platform/host/SceneObject.h"
#include "platform/lua/AnyObject.h"

namespace FrameWork {

// A named reference of a window, as the scripts see it in `expItems`: a
// key and an object (a scene object, a component or an asset). A script
// sets the object itself; a template entry names an object, or a component
// of a given type on it, and is looked up when it is read, so it may name a
// component that the template builds later.
class RefData {
public:
    RefData() = default;
    RefData(std::string k, luab::AnyObject c) : key(std::move(k)), m_comp(std::move(c)) {}
    static std::shared_ptr<RefData> Named(std::string key, std::weak_ptr<host::SceneObject> object,
                                          std::string component);

    luab::AnyObject GetComp() const;
    void SetComp(luab::AnyObject comp);

    // The object as a T: null when it is none or gone; an object of another
    // kind raises std::runtime_error (an invalid cast).
    template <class T>
    std::shared_ptr<T> As() const;

    std::string key;

private:
    [[noreturn]] void InvalidCast(const char* asked) const;
    std::shared_ptr<host::Component> NamedComponent() const;

    luab::AnyObject m_comp;
    bool m_named = false;
    std::weak_ptr<host::SceneObject> m_object;
    std::string m_component;  // registered type name; empty for the object itself
};

template <class T>
std::shared_ptr<T> RefData::As() const {
    if (!m_named) {
        if (m_comp.IsNull()) return nullptr;
        auto typed = m_comp.As<T>();
        if (!typed) InvalidCast(typeid(T).name());
        return typed;
    }
    auto object = m_object.lock();
    if (!object || object->IsDestroyed()) return nullptr;
    if constexpr (std::is_same_v<T, host::SceneObject>) {
        if (!m_component.empty()) InvalidCast("an object");
        return object;
    } else {
        static_assert(std::is_base_of_v<host::Component, T>,
                      "a template reference is an object or a component");
        if (m_component.empty()) InvalidCast(typeid(T).name());
        auto component = NamedComponent();
        if (!component) return nullptr;
        auto typed = std::dynamic_pointer_cast<T>(component);
        if (!typed) InvalidCast(typeid(T).name());
        return typed;
    }
}

}  // namespace FrameWork
