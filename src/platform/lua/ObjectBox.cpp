#include "platform/lua/ObjectBox.h"

#include <lua.hpp>

#include <new>
#include <stdexcept>

#include "platform/lua/ClassRegistry.h"
#include "platform/lua/State.h"

namespace luab {

namespace {
// Registry key of the weak-valued table: complete object address -> box.
char kObjectCache;
}  // namespace

bool ObjectBox::SameOwner(const ObjectHandle& other) const {
    std::weak_ptr<void> mine = m_handle.Weak();
    std::weak_ptr<void> theirs = other.Weak();
    return !mine.owner_before(theirs) && !theirs.owner_before(mine);
}

ObjectBox* ObjectBox::At(lua_State* L, int index) {
    // A userdata first (full or light; no number, which lua_objlen would
    // turn into a string in place); a light one has no length.
    void* data = lua_touserdata(L, index);
    if (!data || lua_objlen(L, index) != sizeof(ObjectBox)) return nullptr;
    auto* box = static_cast<ObjectBox*>(data);
    return box->m_magic == kMagic ? box : nullptr;
}

void ObjectBox::PushMetatable(lua_State* L, TypeInfo& type) {
    // A class in use has its metatable in the registry under its type; the
    // state is looked up only to register one on first use.
    lua_pushlightuserdata(L, &type);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_type(L, -1) == LUA_TTABLE) return;
    lua_pop(L, 1);
    State* state = State::From(L);
    if (!state) throw std::logic_error("Failed to push a " + type.Name() + ": the VM is not a luab::State");
    state->Classes().PushMetatable(type);
}

void ObjectBox::Push(lua_State* L, ObjectHandle handle) {
    if (!handle.Alive()) {
        lua_pushnil(L);
        return;
    }
    const int top = lua_gettop(L);
    lua_pushlightuserdata(L, &kObjectCache);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_newtable(L);
        lua_pushliteral(L, "v");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
        lua_pushlightuserdata(L, &kObjectCache);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    const int cache = lua_gettop(L);
    lua_pushlightuserdata(L, const_cast<void*>(handle.identity));
    lua_rawget(L, cache);
    ObjectBox* cached = At(L, -1);
    // The same address can hold two objects (a first member and its owner):
    // only a box of a related type is the same object.
    if (cached && cached->SameOwner(handle) &&
        (handle.type->IsA(cached->m_handle.type) || cached->m_handle.type->IsA(handle.type))) {
        ObjectHandle& mine = cached->m_handle;
        // The same object seen through a more derived type: show the richer one.
        if (handle.type != mine.type && handle.type->IsA(mine.type)) {
            mine.type = handle.type;
            mine.object = handle.object;
            PushMetatable(L, *handle.type);
            lua_setmetatable(L, -2);
        }
        if (handle.strong && !mine.strong) {
            mine.strong = std::move(handle.strong);
            mine.weak.reset();
        }
        lua_remove(L, cache);
        return;
    }
    lua_pop(L, 1);
    // The metatable first: it may fail (not our VM), and then no box exists
    // that would need it.
    try {
        PushMetatable(L, *handle.type);
    } catch (...) {
        lua_settop(L, top);
        throw;
    }
    void* memory = lua_newuserdata(L, sizeof(ObjectBox));
    auto* box = new (memory) ObjectBox();
    if (handle.strong) handle.weak.reset();
    box->m_handle = std::move(handle);
    lua_insert(L, -2);
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, const_cast<void*>(box->m_handle.identity));
    lua_pushvalue(L, -2);
    lua_rawset(L, cache);
    lua_remove(L, cache);
}

ObjectBox::Lookup ObjectBox::Get(lua_State* L, int index, const TypeInfo* want) {
    Lookup out;
    const int type = lua_type(L, index);
    if (type == LUA_TNIL || type == LUA_TNONE) return out;
    ObjectBox* box = At(L, index);
    if (!box) {
        out.status = Status::NotObject;
        return out;
    }
    out.box = box;
    const ObjectHandle& handle = box->m_handle;
    void* object = handle.type->CastTo(want, handle.object);
    if (!object) {
        out.status = Status::WrongType;
        return out;
    }
    if (handle.strong) {
        // The userdata is on the stack, so its strong hold lasts the call.
        if (handle.type->isDestroyed && handle.type->isDestroyed(handle.object)) {
            out.status = Status::Destroyed;
            return out;
        }
    } else {
        out.keep = handle.weak.lock();
        if (!out.keep || (handle.type->isDestroyed && handle.type->isDestroyed(handle.object))) {
            out.keep.reset();
            out.status = Status::Destroyed;
            return out;
        }
    }
    out.object = object;
    out.status = Status::Ok;
    return out;
}

int ObjectBox::Gc(lua_State* L) {
    if (ObjectBox* box = At(L, 1)) {
        // A finalized userdata can still be reached from other finalizers;
        // without the magic it no longer reads as an object.
        box->m_magic = 0;
        box->~ObjectBox();
    }
    return 0;
}

int ObjectBox::ToString(lua_State* L) {
    ObjectBox* box = At(L, 1);
    if (!box) {
        lua_pushliteral(L, "object");
        return 1;
    }
    if (!box->Alive())
        lua_pushfstring(L, "%s (destroyed)", box->Type()->FullName().c_str());
    else
        lua_pushfstring(L, "%s: %p", box->Type()->FullName().c_str(), box->m_handle.identity);
    return 1;
}

}  // namespace luab
