#pragma once
#include <cstdint>
#include <memory>

#include "platform/lua/ObjectHandle.h"
#include "platform/lua/TypeInfo.h"

struct lua_State;

namespace luab {

// The userdata behind every native object in Lua. A box holds its object
// either strongly (Lua shares ownership) or weakly (the native side owns it
// and Lua only sees it while it lives). One box per object and state: pushing
// the same object again answers the same userdata.
class ObjectBox {
public:
    static constexpr uint64_t kMagic = 0x786f625f6261756cULL;

    enum class Status { Ok, Nil, NotObject, WrongType, Destroyed };
    struct Lookup {
        Status status = Status::Nil;
        void* object = nullptr;      // as the wanted type
        std::shared_ptr<void> keep;  // keeps the object alive while used
        const ObjectBox* box = nullptr;
    };

    // Pushes the object (nil when null or destroyed). `identity` is the
    // address of the complete object; `type` the type `object` points to.
    static void Push(lua_State* L, ObjectHandle handle);
    // The box at `index`, or null when the value is not one of ours.
    static ObjectBox* At(lua_State* L, int index);
    // The object at `index` as a `want`; a destroyed or expired object
    // answers Destroyed, nil answers Nil.
    static Lookup Get(lua_State* L, int index, const TypeInfo* want);

    // Metamethods of every class metatable.
    static int Gc(lua_State* L);
    static int ToString(lua_State* L);

    bool Alive() const { return m_handle.Alive(); }
    TypeInfo* Type() const { return m_handle.type; }
    void* Object() const { return m_handle.object; }
    const ObjectHandle& Handle() const { return m_handle; }
    std::shared_ptr<void> Keep() const { return m_handle.Keep(); }
    bool Strong() const { return static_cast<bool>(m_handle.strong); }

private:
    // Pushes the metatable of `type`'s class (registering it on first use).
    static void PushMetatable(lua_State* L, TypeInfo& type);
    bool SameOwner(const ObjectHandle& other) const;

    uint64_t m_magic = kMagic;
    ObjectHandle m_handle;
};

}  // namespace luab
