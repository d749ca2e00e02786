#pragma once
// Conversions between Lua values and native scalars and strings. Every
// Stack<T> offers Push(L, value), Match(L, index) -> 0 (no), 1 (convertible)
// or 2 (exact) for overload resolution, and Check(L, index) -> T, which throws
// ArgError instead of raising a Lua error, so no native frame is unwound by
// the VM.
#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/lua/Int64.h"
#include "platform/lua/Overloads.h"
#include "platform/lua/TypeInfo.h"

namespace luab {

// Lua type name of the value at `index`; the class name for native objects.
std::string TypeNameAt(lua_State* L, int index);
[[noreturn]] void ThrowExpected(lua_State* L, int index, const char* expected);
inline bool IsNone(lua_State* L, int index) {
    return lua_type(L, index) <= LUA_TNIL;
}

// The primary template converts bound native objects (StackObject.h).
template <class T, class Enable = void>
struct Stack;

// A byte string: Lua strings carry any bytes.
using Bytes = std::vector<uint8_t>;

template <>
struct Stack<bool> {
    static void Push(lua_State* L, bool value) { lua_pushboolean(L, value); }
    static int Match(lua_State* L, int index) { return lua_type(L, index) == LUA_TBOOLEAN ? 2 : 0; }
    static bool Check(lua_State* L, int index) {
        if (lua_type(L, index) != LUA_TBOOLEAN) ThrowExpected(L, index, "boolean");
        return lua_toboolean(L, index) != 0;
    }
};

namespace detail {
// Number at `index` (number, numeric string or 64-bit cdata) as a double.
bool ReadNumber(lua_State* L, int index, double& out);
// Exact 64-bit integer at `index`: a number, a 64-bit cdata or decimal text.
bool ReadInteger64(lua_State* L, int index, int64_t& value, bool& isUnsigned);
}  // namespace detail

template <class T>
struct Stack<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Push(lua_State* L, T value) {
        if constexpr (sizeof(T) < 8)
            lua_pushnumber(L, static_cast<lua_Number>(value));
        else if constexpr (std::is_signed_v<T>)
            Int64::Push(L, static_cast<int64_t>(value));
        else
            Int64::PushUnsigned(L, static_cast<uint64_t>(value));
    }
    static int Match(lua_State* L, int index) {
        const int type = lua_type(L, index);
        if (type == LUA_TNUMBER) {
            const double d = lua_tonumber(L, index);
            return d == std::floor(d) ? 2 : 1;
        }
        if (type == Int64::kCData) return 2;
        return type == LUA_TSTRING && lua_isnumber(L, index) ? 1 : 0;
    }
    static T Check(lua_State* L, int index) {
        constexpr bool kWide = sizeof(T) == 8;
        if constexpr (!kWide) {
            // One call in the common case: a value other than 0 is a number
            // or numeric text, read the same way as below.
            const double d = lua_tonumber(L, index);
            if (d != 0) return Narrow(index, d);
        }
        const int type = lua_type(L, index);
        if (type == LUA_TNUMBER || !kWide) {
            double d = 0;
            if (type == LUA_TNUMBER)
                d = lua_tonumber(L, index);
            else if (!detail::ReadNumber(L, index, d))
                ThrowExpected(L, index, "number");
            return Narrow(index, d);
        }
        int64_t value = 0;
        bool isUnsigned = false;
        if (!detail::ReadInteger64(L, index, value, isUnsigned)) ThrowExpected(L, index, "number");
        if constexpr (std::is_signed_v<T>) {
            if (isUnsigned && value < 0) throw ArgError(index, "number has no integer representation");
        } else {
            if (!isUnsigned && value < 0) throw ArgError(index, "number has no integer representation");
        }
        return static_cast<T>(value);
    }

private:
    static T Narrow(int index, double d) {
        // Bounds first: converting an out-of-range double is undefined.
        // Both bounds are powers of two, so the doubles are exact.
        constexpr double kLow = static_cast<double>(std::numeric_limits<T>::min());
        constexpr double kHigh = 2.0 * static_cast<double>(std::numeric_limits<T>::max() / 2 + 1);
        if (!(d >= kLow && d < kHigh)) throw ArgError(index, "number has no integer representation");
        return static_cast<T>(std::trunc(d));
    }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Push(lua_State* L, T value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }
    static int Match(lua_State* L, int index) {
        const int type = lua_type(L, index);
        if (type == LUA_TNUMBER) return 2;
        return type == Int64::kCData || (type == LUA_TSTRING && lua_isnumber(L, index)) ? 1 : 0;
    }
    static T Check(lua_State* L, int index) {
        // As for integers: a value other than 0 is a number or numeric text.
        if (const double d = lua_tonumber(L, index); d != 0) return static_cast<T>(d);
        if (lua_type(L, index) == LUA_TNUMBER) return static_cast<T>(lua_tonumber(L, index));
        double d = 0;
        if (!detail::ReadNumber(L, index, d)) ThrowExpected(L, index, "number");
        return static_cast<T>(d);
    }
};

// Enums travel as their numbers; a registered value name is accepted too.
template <class T>
struct Stack<T, std::enable_if_t<std::is_enum_v<T>>> {
    using U = std::underlying_type_t<T>;
    static void Push(lua_State* L, T value) { Stack<U>::Push(L, static_cast<U>(value)); }
    static int Match(lua_State* L, int index) {
        if (lua_type(L, index) == LUA_TSTRING) return Lookup(L, index, nullptr) ? 1 : 0;
        return Stack<U>::Match(L, index);
    }
    static T Check(lua_State* L, int index) {
        if (lua_type(L, index) == LUA_TSTRING) {
            long long value = 0;
            if (!Lookup(L, index, &value))
                throw ArgError(index, "'" + std::string(lua_tostring(L, index)) + "' is no value of " +
                                          TypeOf<T>().Name());
            return static_cast<T>(value);
        }
        return static_cast<T>(Stack<U>::Check(L, index));
    }

private:
    static bool Lookup(lua_State* L, int index, long long* out) {
        const char* name = lua_tostring(L, index);
        for (auto& [known, value] : TypeOf<T>().enumValues)
            if (known == name) {
                if (out) *out = value;
                return true;
            }
        return false;
    }
};

template <>
struct Stack<std::string> {
    static void Push(lua_State* L, const std::string& value) {
        lua_pushlstring(L, value.data(), value.size());
    }
    static int Match(lua_State* L, int index) {
        const int type = lua_type(L, index);
        return type == LUA_TSTRING ? 2 : type == LUA_TNUMBER ? 1 : 0;
    }
    static std::string Check(lua_State* L, int index);
};

template <>
struct Stack<std::string_view> {
    static void Push(lua_State* L, std::string_view value) { lua_pushlstring(L, value.data(), value.size()); }
    static int Match(lua_State* L, int index) { return lua_type(L, index) == LUA_TSTRING ? 2 : 0; }
    // Points into the Lua string, which stays on the stack for the call.
    static std::string_view Check(lua_State* L, int index) {
        if (lua_type(L, index) != LUA_TSTRING) ThrowExpected(L, index, "string");
        size_t size = 0;
        const char* data = lua_tolstring(L, index, &size);
        return {data, size};
    }
};

template <>
struct Stack<const char*> {
    static void Push(lua_State* L, const char* value) {
        if (value)
            lua_pushstring(L, value);
        else
            lua_pushnil(L);
    }
    static int Match(lua_State* L, int index) {
        const int type = lua_type(L, index);
        return type == LUA_TSTRING ? 2 : type <= LUA_TNIL ? 1 : 0;
    }
    static const char* Check(lua_State* L, int index) {
        if (IsNone(L, index)) return nullptr;
        if (lua_type(L, index) != LUA_TSTRING) ThrowExpected(L, index, "string");
        return lua_tostring(L, index);
    }
};

template <>
struct Stack<Bytes> {
    static void Push(lua_State* L, const Bytes& value) {
        lua_pushlstring(L, reinterpret_cast<const char*>(value.data()), value.size());
    }
    static int Match(lua_State* L, int index) { return lua_type(L, index) == LUA_TSTRING ? 2 : 0; }
    static Bytes Check(lua_State* L, int index) {
        if (lua_type(L, index) != LUA_TSTRING) ThrowExpected(L, index, "string");
        size_t size = 0;
        const auto* data = reinterpret_cast<const uint8_t*>(lua_tolstring(L, index, &size));
        return Bytes(data, data + size);
    }
};

template <>
struct Stack<std::nullptr_t> {
    static void Push(lua_State* L, std::nullptr_t) { lua_pushnil(L); }
    static int Match(lua_State* L, int index) { return IsNone(L, index) ? 2 : 0; }
    static std::nullptr_t Check(lua_State*, int) { return nullptr; }
};

// Exact 64-bit integers carried as decimal text, where a caller asks for it.
struct DecimalInt64 {
    int64_t value = 0;
};
struct DecimalUInt64 {
    uint64_t value = 0;
};

template <>
struct Stack<DecimalInt64> {
    static void Push(lua_State* L, DecimalInt64 v) { Stack<std::string>::Push(L, std::to_string(v.value)); }
    static int Match(lua_State* L, int index) { return Stack<int64_t>::Match(L, index) ? 2 : 0; }
    static DecimalInt64 Check(lua_State* L, int index) { return {Stack<int64_t>::Check(L, index)}; }
};

template <>
struct Stack<DecimalUInt64> {
    static void Push(lua_State* L, DecimalUInt64 v) { Stack<std::string>::Push(L, std::to_string(v.value)); }
    static int Match(lua_State* L, int index) { return Stack<uint64_t>::Match(L, index) ? 2 : 0; }
    static DecimalUInt64 Check(lua_State* L, int index) { return {Stack<uint64_t>::Check(L, index)}; }
};

}  // namespace luab
