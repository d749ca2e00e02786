/*
 * Carries a native object of unknown type between scripts and native code as an ObjectHandle. The
 * templated constructor fills the handle from a shared_ptr, As casts it back to a wanted type, and
 * the Stack specialisation lets bound functions take and return it.
 */
#pragma once
#include <memory>

#include "platform/lua/ObjectHandle.h"

struct lua_State;

namespace luab {

// Any bound native object, whatever its type: what a native `object`
// parameter receives. A destroyed or expired object is null.
class AnyObject {
public:
    AnyObject() = default;
    template <class T>
    explicit AnyObject(std::shared_ptr<T> object);

    // True when absent, expired or destroyed (what CheckIsNull answers).
    bool IsNull() const { return !m_handle.Alive(); }
    const TypeInfo* Type() const { return m_handle.type; }
    template <class T>
    std::shared_ptr<T> As() const;

    void Push(lua_State* L) const;
    static AnyObject FromStack(lua_State* L, int index);
    // A null object equals nothing, not even another null.
    bool operator==(const AnyObject& other) const {
        return !IsNull() && m_handle.identity == other.m_handle.identity;
    }

private:
    ObjectHandle m_handle;
};

}  // namespace luab

#include "platform/lua/StackObject.h"

namespace luab {

template <class T>
AnyObject::AnyObject(std::shared_ptr<T> object) {
    if (!object) return;
    using U = std::remove_cv_t<T>;
    m_handle = ObjectStack<U>::Handle(std::const_pointer_cast<U>(object));
}

template <class T>
std::shared_ptr<T> AnyObject::As() const {
    if (IsNull()) return nullptr;
    // The cast may yield another address than the stored object, and null when the object is not a
    // T.
    void* cast = m_handle.type->CastTo(&TypeOf<T>(), m_handle.object);
    if (!cast) return nullptr;
    // Shares ownership with the kept object while pointing at the cast address.
    return std::shared_ptr<T>(m_handle.Keep(), static_cast<T*>(cast));
}

template <>
struct Stack<AnyObject> {
    static void Push(lua_State* L, const AnyObject& value) { value.Push(L); }
    static int Match(lua_State* L, int index) {
        return ObjectBox::At(L, index) ? 2 : IsNone(L, index) ? 1 : 0;
    }
    static AnyObject Check(lua_State* L, int index) {
        // An absent argument passes and becomes a null AnyObject.
        if (!IsNone(L, index) && !ObjectBox::At(L, index)) ThrowExpected(L, index, "object");
        return AnyObject::FromStack(L, index);
    }
};

}  // namespace luab
