/*
 * Carries 64-bit integers between C++ and Lua without losing digits. Values whose magnitude is at
 * most 2^53 travel as plain Lua numbers and larger ones as LuaJIT FFI cdata; reading also accepts
 * decimal text. The cdata work is done by two small Lua functions, compiled on first use and kept
 * in the registry, which reach the C++ variable through a light userdata pointer.
 */
#include "pb/PbInt64.h"

#include <lua.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace pb {

namespace {
constexpr int kCDataType = 10;
// Up to 2^53 every integer has an exact double; 9007199254740993 is the first that does not.
constexpr int64_t kExact = int64_t{1} << 53;
const char kConvertersKey[] = "pb.int64";

// (pointer, signed) -> boxed value; (value, pointer) -> 0 none, 1 signed, 2 unsigned
const char kConverters[] =
    "local ffi = require('ffi')\n"
    "local s, u = ffi.typeof('int64_t'), ffi.typeof('uint64_t')\n"
    "local sp, up = ffi.typeof('int64_t*'), ffi.typeof('uint64_t*')\n"
    "return function(p, signed) if signed then return ffi.cast(sp, p)[0] end return ffi.cast(up, p)[0] end,\n"
    "  function(v, p)\n"
    "    if ffi.istype(s, v) then ffi.cast(sp, p)[0] = v return 1 end\n"
    "    if ffi.istype(u, v) then ffi.cast(up, p)[0] = v return 2 end\n"
    "    return 0\n"
    "  end\n";

// Pushes converter `which` (1 box, 2 unbox), loading them on first use.
void PushConverter(lua_State* L, int which) {
    lua_getfield(L, LUA_REGISTRYINDEX, kConvertersKey);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_createtable(L, 2, 0);
        if (luaL_loadbuffer(L, kConverters, sizeof(kConverters) - 1, "=pb.int64") == 0 &&
            lua_pcall(L, 0, 2, 0) == 0) {
            // The chunk leaves the box function below the unbox function, so the top one is stored
            // first, as number 2.
            lua_rawseti(L, -3, 2);
            lua_rawseti(L, -2, 1);
        } else {
            // Either failure leaves one error message to drop. The empty table is stored all the
            // same, so later calls fetch nil without loading again, and the caller's lua_pcall on
            // it fails.
            lua_pop(L, 1);
        }
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, kConvertersKey);
    }
    lua_rawgeti(L, -1, which);
    // Removes the table from under the function, leaving exactly one new value on the stack.
    lua_remove(L, -2);
}

void PushBoxed(lua_State* L, void* bits, bool isSigned) {
    PushConverter(L, 1);
    lua_pushlightuserdata(L, bits);
    lua_pushboolean(L, isSigned);
    if (lua_pcall(L, 2, 1, 0) != 0) {
        // The error message gives way to nil, so one value is pushed in either case.
        lua_pop(L, 1);
        lua_pushnil(L);
    }
}

// 0 not a 64-bit cdata, 1 signed, 2 unsigned.
int Unbox(lua_State* L, int index, uint64_t& bits) {
    if (lua_type(L, index) != kCDataType) return 0;
    // Fixed before anything is pushed, as a relative index would then point elsewhere.
    if (index < 0) index = lua_gettop(L) + index + 1;
    PushConverter(L, 2);
    lua_pushvalue(L, index);
    lua_pushlightuserdata(L, &bits);
    int kind = 0;
    if (lua_pcall(L, 2, 1, 0) == 0) kind = static_cast<int>(lua_tointeger(L, -1));
    // Drops the result or the error message; a failed call leaves kind at 0.
    lua_pop(L, 1);
    return kind;
}

bool ParseText(const char* text, bool wantSigned, uint64_t& bits) {
    char* end = nullptr;
    // strtoll and strtoull set errno on overflow but do not clear it on success, so an old value
    // would look like a failure.
    errno = 0;
    if (wantSigned) {
        long long v = std::strtoll(text, &end, 10);
        bits = static_cast<uint64_t>(v);
    } else {
        if (text[0] == '-') return false;
        unsigned long long v = std::strtoull(text, &end, 10);
        bits = v;
    }
    // Refuses overflow, text without digits and trailing characters such as "12x".
    return errno == 0 && end != text && *end == '\0';
}
}  // namespace

void PbInt64::PushSigned(lua_State* L, int64_t value) {
    // Compared as integers: the double of 2^53 + 1 is 2^53.
    if (value >= -kExact && value <= kExact) {
        lua_pushnumber(L, static_cast<lua_Number>(value));
        return;
    }
    PushBoxed(L, &value, true);
}

void PbInt64::PushUnsigned(lua_State* L, uint64_t value) {
    if (value <= static_cast<uint64_t>(kExact)) {
        lua_pushnumber(L, static_cast<lua_Number>(value));
        return;
    }
    PushBoxed(L, &value, false);
}

bool PbInt64::ReadSigned(lua_State* L, int index, int64_t& out) {
    switch (lua_type(L, index)) {
        case LUA_TNUMBER: {
            const double d = lua_tonumber(L, index);
            // The upper bound is exclusive because 2^63 is itself a double but does not fit in
            // int64_t. NaN fails the comparison, and floor turns away fractions such as 1.5.
            if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0) || std::floor(d) != d)
                return false;
            out = static_cast<int64_t>(d);
            return true;
        }
        case LUA_TSTRING: {
            uint64_t bits = 0;
            if (!ParseText(lua_tostring(L, index), true, bits)) return false;
            out = static_cast<int64_t>(bits);
            return true;
        }
        default: {
            uint64_t bits = 0;
            const int kind = Unbox(L, index, bits);
            // An unsigned cdata is accepted only while it fits the signed range.
            if (kind == 0 || (kind == 2 && bits > static_cast<uint64_t>(INT64_MAX))) return false;
            out = static_cast<int64_t>(bits);
            return true;
        }
    }
}

bool PbInt64::ReadUnsigned(lua_State* L, int index, uint64_t& out) {
    switch (lua_type(L, index)) {
        case LUA_TNUMBER: {
            const double d = lua_tonumber(L, index);
            if (!(d >= 0 && d < 18446744073709551616.0) || std::floor(d) != d) return false;
            out = static_cast<uint64_t>(d);
            return true;
        }
        case LUA_TSTRING:
            // `out` may be overwritten even when the answer is false: "12x" stores 12 first.
            return ParseText(lua_tostring(L, index), false, out);
        default: {
            uint64_t bits = 0;
            const int kind = Unbox(L, index, bits);
            // A signed cdata is accepted unless it is negative.
            if (kind == 0 || (kind == 1 && static_cast<int64_t>(bits) < 0)) return false;
            out = bits;
            return true;
        }
    }
}

}  // namespace pb
