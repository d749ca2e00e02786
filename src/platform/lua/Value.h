/*
 * Holds one value in a variant whose alternatives cover what native code and Lua exchange. The
 * implicit constructors choose the alternative, the Is methods test it without converting, and the
 * As methods convert where they can. Push and FromStack connect it to the Lua stack.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/lua/AnyObject.h"
#include "platform/lua/Ref.h"

struct lua_State;

namespace luab {

class ValueArray;

// One loosely typed value crossing the boundary: the arguments and results
// of calls made by name. An empty value is nil; a ValueArray is passed by
// reference, so the script can fill it.
class Value {
public:
    using Storage = std::variant<std::monostate, bool, double, int64_t, std::string, Ref,
                                 std::shared_ptr<ValueArray>, AnyObject>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : m_value(b) {}
    // Takes every integer type as an exact match, so an int argument is not ambiguous between bool
    // and double. Excluding bool leaves true and false to their own constructor.
    template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>, int> = 0>
    Value(I i) : m_value(static_cast<int64_t>(i)) {}
    Value(double d) : m_value(d) {}
    Value(float f) : m_value(static_cast<double>(f)) {}
    // Without this overload a string literal would turn into a bool, since that conversion ranks
    // above building a std::string. The pointer must not be null.
    Value(const char* s) : m_value(std::string(s)) {}
    Value(std::string s) : m_value(std::move(s)) {}
    Value(Ref r) : m_value(std::move(r)) {}
    Value(std::shared_ptr<ValueArray> a) : m_value(std::move(a)) {}
    Value(AnyObject o) : m_value(std::move(o)) {}
    template <class T>
    static Value Object(std::shared_ptr<T> object) {
        return Value(AnyObject(std::move(object)));
    }

    // Can be true together with IsRef, IsArray or IsObject, when the holder is empty.
    bool IsNil() const;
    bool IsBool() const { return std::holds_alternative<bool>(m_value); }
    // Excludes bool, although AsNumber reads one as 0 or 1.
    bool IsNumber() const {
        return std::holds_alternative<double>(m_value) || std::holds_alternative<int64_t>(m_value);
    }
    bool IsString() const { return std::holds_alternative<std::string>(m_value); }
    bool IsRef() const { return std::holds_alternative<Ref>(m_value); }
    bool IsArray() const { return std::holds_alternative<std::shared_ptr<ValueArray>>(m_value); }
    bool IsObject() const { return std::holds_alternative<AnyObject>(m_value); }

    bool AsBool() const;  // Lua truth: false only for nil and false
    double AsNumber() const;
    int64_t AsInteger() const;
    std::string AsString() const;
    Ref AsRef() const;
    std::shared_ptr<ValueArray> AsArray() const;
    AnyObject AsObject() const;
    template <class T>
    std::shared_ptr<T> As() const {
        return AsObject().As<T>();
    }
    const Storage& Raw() const { return m_value; }

    void Push(lua_State* L) const;
    static Value FromStack(lua_State* L, int index);

private:
    Storage m_value;
};

}  // namespace luab
