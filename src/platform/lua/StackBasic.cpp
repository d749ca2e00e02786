/*
 * Reads a Lua stack slot as a string, a double or a 64-bit integer, and words the error for a slot
 * that does not fit. The two number readers report failure by returning false and leave the error
 * to their caller, while the string reader throws through ThrowExpected, which names the found
 * value with TypeNameAt.
 */
#include "platform/lua/StackBasic.h"

#include <cerrno>

#include "platform/lua/ObjectBox.h"

namespace luab {

std::string TypeNameAt(lua_State* L, int index) {
    const int type = lua_type(L, index);
    if (type == LUA_TNONE) return "no value";
    if (type == Int64::kCData) return "cdata";
    // Asked before lua_typename, so a bound object is reported by its class and not as plain
    // userdata.
    if (ObjectBox* box = ObjectBox::At(L, index)) return box->Type()->FullName();
    return lua_typename(L, type);
}

void ThrowExpected(lua_State* L, int index, const char* expected) {
    throw ArgError(index, std::string(expected) + " expected, got " + TypeNameAt(L, index));
}

std::string Stack<std::string>::Check(lua_State* L, int index) {
    const int type = lua_type(L, index);
    if (type == LUA_TSTRING) {
        size_t size = 0;
        const char* data = lua_tolstring(L, index, &size);
        return std::string(data, size);
    }
    if (type == LUA_TNUMBER) {
        // Convert a copy: lua_tolstring would turn the caller's number into a string.
        lua_pushvalue(L, index);
        size_t size = 0;
        const char* data = lua_tolstring(L, -1, &size);
        std::string out(data, size);
        lua_pop(L, 1);
        return out;
    }
    ThrowExpected(L, index, "string");
}

namespace detail {

bool ReadNumber(lua_State* L, int index, double& out) {
    const int type = lua_type(L, index);
    // Text follows Lua's own number rules here, so "1.5" reads as 1.5; ReadInteger64 refuses the
    // same text.
    if (type == LUA_TNUMBER || (type == LUA_TSTRING && lua_isnumber(L, index))) {
        out = lua_tonumber(L, index);
        return true;
    }
    int64_t value = 0;
    bool isUnsigned = false;
    if (Int64::ReadCData(L, index, value, isUnsigned)) {
        // The bits arrive in a signed variable. Without the cast to uint64_t, an unsigned value
        // from 2^63 up would come out negative.
        out = isUnsigned ? static_cast<double>(static_cast<uint64_t>(value)) : static_cast<double>(value);
        return true;
    }
    return false;
}

bool ReadInteger64(lua_State* L, int index, int64_t& value, bool& isUnsigned) {
    isUnsigned = false;
    const int type = lua_type(L, index);
    if (type == LUA_TNUMBER) {
        const double d = lua_tonumber(L, index);
        // The upper bound is exclusive because 2^63 does not fit int64_t. Fractions are cut toward
        // zero, so -1.5 gives -1; NaN fails both range tests and returns false.
        if (d >= -9223372036854775808.0 && d < 9223372036854775808.0) {
            value = static_cast<int64_t>(d);
            return true;
        }
        // 2^63 itself lands here: value holds the bit pattern of INT64_MIN and isUnsigned tells
        // the caller to read it as positive.
        if (d >= 0 && d < 18446744073709551616.0) {
            value = static_cast<int64_t>(static_cast<uint64_t>(d));
            isUnsigned = true;
            return true;
        }
        return false;
    }
    if (type == LUA_TSTRING) {
        const char* text = lua_tostring(L, index);
        char* end = nullptr;
        // strtoll and strtoull set errno on overflow but do not clear it, so an old error would
        // reject good text.
        errno = 0;
        if (text[0] == '-') {
            long long parsed = std::strtoll(text, &end, 10);
            if (errno || end == text || *end) return false;
            value = parsed;
        } else {
            unsigned long long parsed = std::strtoull(text, &end, 10);
            // Empty text leaves end at text, and "12x" leaves it at the x; both are refused.
            if (errno || end == text || *end) return false;
            value = static_cast<int64_t>(parsed);
            isUnsigned = parsed > static_cast<unsigned long long>(INT64_MAX);
        }
        return true;
    }
    return Int64::ReadCData(L, index, value, isUnsigned);
}

}  // namespace detail
}  // namespace luab
