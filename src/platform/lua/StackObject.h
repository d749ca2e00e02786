#pragma once
// Conversions of bound native objects. Lua holds an object strongly when it
// receives a std::shared_ptr, weakly when it receives a reference or a raw
// pointer (the type must then derive from std::enable_shared_from_this, so
// the bridge can tell when the native side is gone).
#include <memory>
#include <type_traits>
#include <typeinfo>

#include "platform/lua/ObjectBox.h"
#include "platform/lua/StackBasic.h"
#include "platform/lua/TypeInfo.h"

namespace luab {

template <class T>
concept SharesFromThis = requires(T* t) {
    t->weak_from_this();
};

// An object argument for the length of one call: its address, and a hold on
// it only when Lua holds it weakly (a strong box on the stack keeps it alive).
template <class T>
struct Held {
    T* ptr = nullptr;
    std::shared_ptr<void> keep;
    T* get() const { return ptr; }
    T& operator*() const { return *ptr; }
};

template <class T>
struct ObjectStack {
    // The type to show: the object's dynamic type when that one is registered.
    static TypeInfo* Resolve(T* object, void*& typed, const void*& identity) {
        TypeInfo* type = &TypeOf<T>();
        typed = const_cast<void*>(static_cast<const void*>(object));
        identity = typed;
        if constexpr (std::is_polymorphic_v<T>) {
            identity = dynamic_cast<const void*>(object);
            if (typeid(*object) != typeid(T)) {
                TypeInfo* dynamic = TypeInfo::Find(std::type_index(typeid(*object)));
                if (dynamic && dynamic->fromComplete && dynamic->IsA(type)) {
                    type = dynamic;
                    typed = dynamic->fromComplete(const_cast<void*>(identity));
                }
            }
        }
        return type;
    }

    // A strong handle on a shared object.
    static ObjectHandle Handle(const std::shared_ptr<T>& object) {
        ObjectHandle handle;
        if (!object) return handle;
        handle.type = Resolve(object.get(), handle.object, handle.identity);
        handle.strong = std::const_pointer_cast<void>(std::static_pointer_cast<const void>(object));
        return handle;
    }

    static void PushShared(lua_State* L, const std::shared_ptr<T>& object) {
        if (!object) {
            lua_pushnil(L);
            return;
        }
        ObjectBox::Push(L, Handle(object));
    }

    static void PushReference(lua_State* L, T* object) {
        if (!object) {
            lua_pushnil(L);
            return;
        }
        if constexpr (SharesFromThis<T>) {
            std::weak_ptr<void> weak = std::const_pointer_cast<void>(
                std::static_pointer_cast<const void>(object->weak_from_this().lock()));
            if (weak.expired())
                throw std::logic_error("Failed to push a " + TypeOf<T>().Name() +
                                       ": it is not owned by a std::shared_ptr");
            ObjectHandle handle;
            handle.type = Resolve(object, handle.object, handle.identity);
            handle.weak = std::move(weak);
            ObjectBox::Push(L, std::move(handle));
        } else {
            static_assert(SharesFromThis<T>,
                          "hand Lua a std::shared_ptr, or derive the type from std::enable_shared_from_this");
        }
    }

    static void PushCopy(lua_State* L, const T& value) {
        if constexpr (std::is_copy_constructible_v<T>) {
            PushShared(L, std::make_shared<T>(value));
        } else {
            static_assert(std::is_copy_constructible_v<T>, "a bound type passed by value must be copyable");
        }
    }

    static int Match(lua_State* L, int index, bool nullable) {
        auto found = ObjectBox::Get(L, index, &TypeOf<T>());
        switch (found.status) {
            case ObjectBox::Status::Ok:
                return found.box->Type() == &TypeOf<T>() ? 3 : 2;
            case ObjectBox::Status::Destroyed:
                return 1;
            case ObjectBox::Status::Nil:
                return nullable ? 1 : 0;
            default:
                return 0;
        }
    }

    // The object at `index`. Nullable slots read a destroyed object as null;
    // the others (and self) fail with "attempt to use a destroyed <Type>".
    static Held<T> GetHeld(lua_State* L, int index, bool nullable, bool self) {
        static TypeInfo* const type = &TypeOf<T>();
        // The common case: a strong box of exactly this type that cannot be destroyed.
        if (ObjectBox* box = ObjectBox::At(L, index);
            box && box->Type() == type && box->Strong() && !type->isDestroyed)
            return {static_cast<T*>(box->Object()), {}};
        auto found = ObjectBox::Get(L, index, type);
        switch (found.status) {
            case ObjectBox::Status::Ok:
                return {static_cast<T*>(found.object), std::move(found.keep)};
            case ObjectBox::Status::Destroyed:
                if (nullable && !self) return {};
                throw ArgError::Plain("attempt to use a destroyed " + found.box->Type()->Name());
            case ObjectBox::Status::Nil:
                if (nullable && !self) return {};
                [[fallthrough]];
            default:
                throw ArgError(index, TypeOf<T>().Name() + " expected, got " + TypeNameAt(L, index), self);
        }
    }
    // The same as a shared pointer that keeps the object alive.
    static std::shared_ptr<T> Get(lua_State* L, int index, bool nullable, bool self) {
        Held<T> held = GetHeld(L, index, nullable, self);
        if (!held.ptr) return nullptr;
        if (!held.keep) held.keep = ObjectBox::At(L, index)->Keep();
        return std::shared_ptr<T>(std::move(held.keep), held.ptr);
    }
};

// Bound objects by value: a copy goes to Lua, a copy comes back.
template <class T, class Enable>
struct Stack {
    static_assert(std::is_class_v<T>, "no Lua conversion for this type");
    static constexpr bool kObject = true;
    static void Push(lua_State* L, const T& value) { ObjectStack<T>::PushCopy(L, value); }
    static int Match(lua_State* L, int index) { return ObjectStack<T>::Match(L, index, false); }
    static T Check(lua_State* L, int index) { return *ObjectStack<T>::Get(L, index, false, false); }
};

template <class T>
struct Stack<std::shared_ptr<T>> {
    using U = std::remove_cv_t<T>;
    static void Push(lua_State* L, const std::shared_ptr<T>& value) {
        ObjectStack<U>::PushShared(L, std::const_pointer_cast<U>(value));
    }
    static int Match(lua_State* L, int index) { return ObjectStack<U>::Match(L, index, true); }
    static std::shared_ptr<T> Check(lua_State* L, int index) {
        return ObjectStack<U>::Get(L, index, true, false);
    }
};

template <class T, class = void>
struct IsObject : std::false_type {};
template <class T>
struct IsObject<T, std::void_t<decltype(Stack<T>::kObject)>> : std::bool_constant<Stack<T>::kObject> {};

}  // namespace luab
