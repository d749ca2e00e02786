/*
 * Moves an AnyObject to and from the Lua stack: null goes out as nil, and a value without an
 * ObjectBox comes back null.
 */
#include "platform/lua/AnyObject.h"

#include <lua.hpp>

namespace luab {

void AnyObject::Push(lua_State* L) const {
    if (IsNull()) {
        lua_pushnil(L);
        return;
    }
    ObjectBox::Push(L, m_handle);
}

AnyObject AnyObject::FromStack(lua_State* L, int index) {
    AnyObject out;
    ObjectBox* box = ObjectBox::At(L, index);
    if (!box) return out;
    out.m_handle = box->Handle();
    return out;
}

}  // namespace luab
