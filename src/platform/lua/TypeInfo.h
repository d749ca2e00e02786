#pragma once
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace luab {

class State;

// What the bridge knows of one native type, for every state: its script
// names, its bases (for is-a and upcasts), how to tell a destroyed object, and
// the enum names of an enum type. One per C++ type, made by TypeOf<T>().
class TypeInfo {
public:
    using Caster = void* (*)(void*);

    TypeInfo(std::type_index cpp, std::string cppName);
    TypeInfo(const TypeInfo&) = delete;
    TypeInfo& operator=(const TypeInfo&) = delete;

    // Short script name ("ResManager") and dotted path ("FrameWork.ResManager").
    const std::string& Name() const { return m_name; }
    const std::string& FullName() const { return m_fullName; }
    void SetNames(std::string name, std::string fullName);
    std::type_index Cpp() const { return m_cpp; }

    void AddBase(TypeInfo* base, Caster upcast);
    const std::vector<std::pair<TypeInfo*, Caster>>& Bases() const { return m_bases; }
    bool IsA(const TypeInfo* target) const;
    // `object` (a pointer of this type) as a pointer of `target`; null when
    // this type is not a `target`.
    void* CastTo(const TypeInfo* target, void* object) const {
        return target == this ? object : CastToBase(target, object);
    }

    // For polymorphic types: the complete object (dynamic_cast<void*>) as a
    // pointer of this type, valid when the object's dynamic type is this one.
    Caster fromComplete = nullptr;
    // For types with IsDestroyed(): whether the object reports itself gone.
    bool (*isDestroyed)(void*) = nullptr;
    // Registration that runs the first time a state needs the type.
    std::function<void(State&)> onFirstUse;
    // Enum names and values, in registration order.
    std::vector<std::pair<std::string, long long>> enumValues;

    static TypeInfo* Find(std::type_index cpp);

private:
    void* CastToBase(const TypeInfo* target, void* object) const;
    std::optional<std::vector<Caster>> PathTo(const TypeInfo* target) const;

    std::type_index m_cpp;
    std::string m_name;
    std::string m_fullName;
    std::vector<std::pair<TypeInfo*, Caster>> m_bases;
    mutable std::unordered_map<const TypeInfo*, std::optional<std::vector<Caster>>> m_paths;
    mutable size_t m_pathsEpoch = 0;
};

std::string DemangledName(const std::type_info& info);
void RegisterTypeInfo(TypeInfo* info);

template <class T>
concept ReportsDestroyed = requires(const T& t) {
    { t.IsDestroyed() } -> std::convertible_to<bool>;
};

template <class T>
TypeInfo& TypeOf() {
    using U = std::remove_cv_t<T>;
    if constexpr (!std::is_same_v<U, T>) {
        return TypeOf<U>();
    } else {
        static TypeInfo* info = [] {
            auto* made = new TypeInfo(std::type_index(typeid(U)), DemangledName(typeid(U)));
            if constexpr (std::is_polymorphic_v<U>)
                made->fromComplete = [](void* complete) -> void* { return static_cast<U*>(complete); };
            if constexpr (ReportsDestroyed<U>)
                made->isDestroyed = [](void* object) -> bool {
                    return static_cast<const U*>(object)->IsDestroyed();
                };
            RegisterTypeInfo(made);
            return made;
        }();
        return *info;
    }
}

template <class Derived, class Base>
void* UpcastTo(void* object) {
    return static_cast<Base*>(static_cast<Derived*>(object));
}

// Runs `registration` the first time any state needs T (pushes an object of
// it without an explicit registration).
template <class T>
void RegisterOnFirstUse(std::function<void(State&)> registration) {
    TypeOf<T>().onFirstUse = std::move(registration);
}

}  // namespace luab
