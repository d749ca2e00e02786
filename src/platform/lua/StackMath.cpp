/*
 * Builds and reads the small field tables used for math values, and keeps one metatable per kind
 * in the Lua registry. SetValueMetatable stores it and PushFields attaches it, so tables pushed
 * before the registration stay plain. Field access is raw and runs no metamethods.
 */
#include "platform/lua/StackMath.h"

#include <string>

namespace luab {
namespace detail {

namespace {
std::string MetatableKey(const char* kind) {
    return std::string("luab.value.") + kind;
}
}  // namespace

void SetValueMetatable(lua_State* L, const char* kind, int index) {
    // The key pushed next would shift a relative index; pseudo-indices do not move and stay as
    // they are.
    if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
    lua_pushstring(L, MetatableKey(kind).c_str());
    lua_pushvalue(L, index);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void PushFields(lua_State* L, const char* kind, const char* const* names, const float* values, int count) {
    lua_createtable(L, 0, count);
    for (int i = 0; i < count; ++i) {
        lua_pushnumber(L, values[i]);
        lua_setfield(L, -2, names[i]);
    }
    lua_pushstring(L, MetatableKey(kind).c_str());
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1))
        lua_setmetatable(L, -2);
    else
        lua_pop(L, 1);
}

int MatchFields(lua_State* L, int index, const char* const* names, int required) {
    if (!lua_istable(L, index)) return 0;
    for (int i = 0; i < required; ++i) {
        lua_pushstring(L, names[i]);
        // The pushed name moves a relative index down by one, so -1 becomes -2.
        lua_rawget(L, index < 0 ? index - 1 : index);
        const bool number = lua_type(L, -1) == LUA_TNUMBER;
        lua_pop(L, 1);
        if (!number) return 0;
    }
    return 2;
}

bool ReadFields(lua_State* L, int index, const char* const* names, float* values, int count, int required) {
    if (!lua_istable(L, index)) return false;
    if (index < 0) index = lua_gettop(L) + index + 1;
    for (int i = 0; i < count; ++i) {
        lua_pushstring(L, names[i]);
        lua_rawget(L, index);
        // With two of three fields required, {x=1, y=2} leaves values[2] as the caller set it,
        // while z="3" fails because text is not converted. A failure can leave earlier values
        // already overwritten.
        if (lua_type(L, -1) == LUA_TNUMBER)
            values[i] = static_cast<float>(lua_tonumber(L, -1));
        else if (i < required || !lua_isnil(L, -1)) {
            lua_pop(L, 1);
            return false;
        }
        lua_pop(L, 1);
    }
    return true;
}

}  // namespace detail
}  // namespace luab
