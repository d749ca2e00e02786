/*
 * Converts loosely typed values to native types and moves them to and from the Lua stack.
 * FromStack picks the variant alternative from the Lua type of a slot, and Push does the reverse
 * by visiting the alternative held. The readers between them return a default such as zero, an
 * empty string or an empty reference when the held kind does not fit.
 */
#include "platform/lua/Value.h"

#include <lua.hpp>

#include <cmath>

#include "platform/lua/Int64.h"
#include "platform/lua/ObjectBox.h"
#include "platform/lua/Stack.h"
#include "platform/lua/ValueArray.h"

namespace luab {

// A reference, array or object can be held and still be empty, so those holders are looked into.
// AsBool relies on this to treat them as false.
bool Value::IsNil() const {
    if (std::holds_alternative<std::monostate>(m_value)) return true;
    if (auto* ref = std::get_if<Ref>(&m_value)) return !ref->IsPresent();
    if (auto* array = std::get_if<std::shared_ptr<ValueArray>>(&m_value)) return !*array;
    if (auto* object = std::get_if<AnyObject>(&m_value)) return object->IsNull();
    return false;
}

// Zero and the empty string are true here, as in Lua.
bool Value::AsBool() const {
    if (auto* b = std::get_if<bool>(&m_value)) return *b;
    return !IsNil();
}

double Value::AsNumber() const {
    if (auto* d = std::get_if<double>(&m_value)) return *d;
    if (auto* i = std::get_if<int64_t>(&m_value)) return static_cast<double>(*i);
    if (auto* b = std::get_if<bool>(&m_value)) return *b ? 1 : 0;
    return 0;
}

int64_t Value::AsInteger() const {
    if (auto* i = std::get_if<int64_t>(&m_value)) return *i;
    const double d = AsNumber();
    // Converting a double outside the int64_t range is undefined, so such values give 0. The
    // negated test also catches NaN, and the upper bound is excluded because 2^63 itself does not
    // fit. In range, the fraction is dropped: -3.9 gives -3.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return 0;
    return static_cast<int64_t>(d);
}

std::string Value::AsString() const {
    if (auto* s = std::get_if<std::string>(&m_value)) return *s;
    if (auto* i = std::get_if<int64_t>(&m_value)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&m_value)) {
        // Whole numbers print without a fraction or exponent, so 3.0 gives 3, while 2.5 and 1e15
        // take the format below and give 2.5 and 1e+15. The bound also keeps infinity and
        // oversized values away from the cast.
        if (std::floor(*d) == *d && std::fabs(*d) < 1e15) return std::to_string(static_cast<long long>(*d));
        char text[32];
        std::snprintf(text, sizeof text, "%.14g", *d);
        return text;
    }
    if (auto* b = std::get_if<bool>(&m_value)) return *b ? "true" : "false";
    return {};
}

Ref Value::AsRef() const {
    if (auto* ref = std::get_if<Ref>(&m_value)) return *ref;
    return {};
}

std::shared_ptr<ValueArray> Value::AsArray() const {
    if (auto* array = std::get_if<std::shared_ptr<ValueArray>>(&m_value)) return *array;
    return nullptr;
}

// An array is held as its own alternative, so it is wrapped here to be readable as an object too.
AnyObject Value::AsObject() const {
    if (auto* object = std::get_if<AnyObject>(&m_value)) return *object;
    if (auto* array = std::get_if<std::shared_ptr<ValueArray>>(&m_value)) return AnyObject(*array);
    return {};
}

void Value::Push(lua_State* L) const {
    std::visit(
        [L](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // Integers avoid lua_pushnumber because a double cannot hold every integer above 2^53.
            // Strings are pushed with their length, so embedded zero bytes survive.
            if constexpr (std::is_same_v<T, std::monostate>)
                lua_pushnil(L);
            else if constexpr (std::is_same_v<T, bool>)
                lua_pushboolean(L, v);
            else if constexpr (std::is_same_v<T, double>)
                lua_pushnumber(L, v);
            else if constexpr (std::is_same_v<T, int64_t>)
                Int64::Push(L, v);
            else if constexpr (std::is_same_v<T, std::string>)
                lua_pushlstring(L, v.data(), v.size());
            else if constexpr (std::is_same_v<T, Ref>)
                v.Push(L);
            else if constexpr (std::is_same_v<T, std::shared_ptr<ValueArray>>)
                ObjectStack<ValueArray>::PushShared(L, v);
            else
                v.Push(L);
        },
        m_value);
}

Value Value::FromStack(lua_State* L, int index) {
    switch (lua_type(L, index)) {
        case LUA_TNONE:
        case LUA_TNIL:
            return {};
        case LUA_TBOOLEAN:
            return Value(lua_toboolean(L, index) != 0);
        case LUA_TNUMBER:
            return Value(static_cast<double>(lua_tonumber(L, index)));
        case LUA_TSTRING: {
            size_t size = 0;
            // Only real strings get here, so lua_tolstring never converts a number in its slot.
            // The bytes are copied because Lua owns the buffer.
            const char* data = lua_tolstring(L, index, &size);
            return Value(std::string(data, size));
        }
        case LUA_TUSERDATA:
            if (ObjectBox* box = ObjectBox::At(L, index)) {
                // A ValueArray comes back as the array alternative, not as a general object, so
                // IsArray and AsArray work on it.
                if (box->Type() == &TypeOf<ValueArray>())
                    return Value(ObjectStack<ValueArray>::Get(L, index, true, false));
                return Value(AnyObject::FromStack(L, index));
            }
            return Value(Ref::FromStack(L, index));
        case Int64::kCData: {
            int64_t value = 0;
            bool isUnsigned = false;
            if (Int64::ReadCData(L, index, value, isUnsigned)) {
                // An unsigned value with its top bit set reads as negative in int64_t. It becomes
                // a double instead, which keeps the magnitude but may round the low digits.
                if (isUnsigned && value < 0) return Value(static_cast<double>(static_cast<uint64_t>(value)));
                return Value(value);
            }
            return Value(Ref::FromStack(L, index));
        }
        default:
            return Value(Ref::FromStack(L, index));
    }
}

}  // namespace luab
