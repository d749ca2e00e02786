/*
 * Carries 64-bit integers between C++ and Lua without losing digits. Install compiles a small
 * LuaJIT FFI chunk and keeps its table of functions in the registry; it must run on a state before
 * the other functions need a helper. The push functions use plain numbers up to 2^53 and helpers
 * beyond that, passing the address of a C++ local which Lua reads or writes during the call.
 */
#include "platform/lua/Int64.h"

#include <lua.hpp>

#include <stdexcept>
#include <string>

namespace luab {

namespace {
// Only the address matters, as a unique registry key.
char kHelpers;

const char kHelperChunk[] = R"lua(
local ffi = require("ffi")
local i64, u64 = ffi.typeof("int64_t"), ffi.typeof("uint64_t")
local i64p, u64p = ffi.typeof("int64_t*"), ffi.typeof("uint64_t*")
local istype, cast = ffi.istype, ffi.cast
return {
  make = function(p) return cast(i64p, p)[0] end,
  make_unsigned = function(p) return cast(u64p, p)[0] end,
  read = function(v, p)
    if istype(i64, v) then cast(i64p, p)[0] = v return 1 end
    if istype(u64, v) then cast(u64p, p)[0] = v return 2 end
    return 0
  end,
}
)lua";

// Leaves just the helper function on the stack, with the helper table removed from beneath it.
void PushHelper(lua_State* L, const char* name) {
    lua_pushlightuserdata(L, &kHelpers);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_getfield(L, -1, name);
    lua_remove(L, -2);
}
}  // namespace

void Int64::Install(lua_State* L) {
    // The size leaves out the literal's closing zero byte.
    if (luaL_loadbuffer(L, kHelperChunk, sizeof(kHelperChunk) - 1, "=luab.int64") != 0 ||
        lua_pcall(L, 0, 1, 0) != 0) {
        std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "unknown error";
        lua_pop(L, 1);
        throw std::runtime_error("Failed to install the 64-bit integer helpers: " + error);
    }
    lua_pushlightuserdata(L, &kHelpers);
    // Moves the key below the table, the order lua_rawset expects.
    lua_insert(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void Int64::Push(lua_State* L, int64_t value) {
    // For example, 9007199254740992 (2^53) goes as a number, while 9007199254740993 would round as
    // a double and goes as cdata.
    if (value >= -kExactLimit && value <= kExactLimit) {
        lua_pushnumber(L, static_cast<lua_Number>(value));
        return;
    }
    PushHelper(L, "make");
    lua_pushlightuserdata(L, &value);
    lua_call(L, 1, 1);
}

void Int64::PushUnsigned(lua_State* L, uint64_t value) {
    if (value <= static_cast<uint64_t>(kExactLimit)) {
        lua_pushnumber(L, static_cast<lua_Number>(value));
        return;
    }
    PushHelper(L, "make_unsigned");
    lua_pushlightuserdata(L, &value);
    lua_call(L, 1, 1);
}

bool Int64::ReadCData(lua_State* L, int index, int64_t& value, bool& isUnsigned) {
    if (lua_type(L, index) != kCData) return false;
    // Made absolute before PushHelper grows the stack: with three values, -1 becomes 3.
    // Pseudo-indices stay unchanged.
    index = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
    PushHelper(L, "read");
    lua_pushvalue(L, index);
    lua_pushlightuserdata(L, &value);
    lua_call(L, 2, 1);
    const int kind = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 1);
    // For a uint64_t the value holds the same 64 bits, so the caller must cast it back.
    isUnsigned = kind == 2;
    return kind != 0;
}

}  // namespace luab
