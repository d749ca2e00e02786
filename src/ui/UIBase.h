#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/host/Component.h"

namespace FrameWork {

// Base of the window components: the window's named references, set up in
// its template. A reference names an object, or a component of a given
// type on that object; the component is looked up when it is asked for, so
// a reference may name a component that the template builds later.
//
// Template field "RefObjects": [{"key": "Txt_Content", "ref": "Tip/Txt",
// "component": "UILabel"}, ...] ("component" left out for the object).
class UIBase : public host::Component {
public:
    struct RefObject {
        std::string key;
        std::weak_ptr<host::SceneObject> object;
        std::string component;  // registered type name; empty for the object itself
    };

    // The first reference whose key equals `name`, as a T: null when no key
    // matches or the stored object is gone; a stored reference of another
    // type raises std::runtime_error (an invalid cast).
    template <class T>
    std::shared_ptr<T> GetRefObject(const std::string& name) const;

    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;

    std::vector<RefObject> RefObjects;

private:
    const RefObject* FindRef(const std::string& name) const;
    [[noreturn]] static void InvalidCast(const std::string& name, const char* asked);
};

template <class T>
std::shared_ptr<T> UIBase::GetRefObject(const std::string& name) const {
    const RefObject* ref = FindRef(name);
    if (!ref) return nullptr;
    auto object = ref->object.lock();
    if (!object || object->IsDestroyed()) return nullptr;
    if constexpr (std::is_same_v<T, host::SceneObject>) {
        if (!ref->component.empty()) InvalidCast(name, "an object");
        return object;
    } else {
        static_assert(std::is_base_of_v<host::Component, T>, "a reference is an object or a component");
        if (ref->component.empty()) InvalidCast(name, typeid(T).name());
        auto component = object->GetComponentByTypeName(ref->component);
        if (!component) return nullptr;
        auto typed = std::dynamic_pointer_cast<T>(component);
        if (!typed) InvalidCast(name, typeid(T).name());
        return typed;
    }
}

}  // namespace FrameWork
