/*
 * Carries message values between native code and scripts. Invoke converts the value and hands it
 * to the script function as its one message argument, while the two static conversions map types
 * in each direction. They match exact types, so a new message type needs a branch of its own in
 * ToScriptValue or scripts receive nil.
 */
#include "framework/CommonLuaCallFun.h"

#include <cstdint>
#include <string>

#include "platform/lua/AnyObject.h"
#include "platform/lua/Callback.h"

namespace FrameWork {

void CommonLuaCallFun::Invoke(const std::any& value) {
    luab::Callback(LuaFun, Target).Call({ToScriptValue(value)});
}

luab::Value CommonLuaCallFun::ToScriptValue(const std::any& value) {
    if (!value.has_value()) return {};
    const std::type_info& type = value.type();
    if (type == typeid(luab::Value)) return std::any_cast<const luab::Value&>(value);
    if (type == typeid(bool)) return std::any_cast<bool>(value);
    if (type == typeid(int)) return std::any_cast<int>(value);
    if (type == typeid(unsigned)) return std::any_cast<unsigned>(value);
    // long and long long are distinct types to std::any even at equal width, so each needs its own
    // test.
    if (type == typeid(long)) return std::any_cast<long>(value);
    if (type == typeid(long long)) return std::any_cast<long long>(value);
    if (type == typeid(float)) return std::any_cast<float>(value);
    if (type == typeid(double)) return std::any_cast<double>(value);
    if (type == typeid(std::string)) return std::any_cast<const std::string&>(value);
    if (type == typeid(const char*)) return std::any_cast<const char*>(value);
    if (type == typeid(luab::Ref)) return std::any_cast<const luab::Ref&>(value);
    if (type == typeid(luab::AnyObject)) return std::any_cast<const luab::AnyObject&>(value);
    return {};
}

std::any CommonLuaCallFun::FromScriptValue(const luab::Value& value) {
    const auto& raw = value.Raw();
    if (value.IsNil()) return {};
    if (const bool* b = std::get_if<bool>(&raw)) return *b;
    if (const double* d = std::get_if<double>(&raw)) return *d;
    // int64_t may be long or long long by platform; the cast gives native callbacks one fixed type
    // to ask for.
    if (const int64_t* i = std::get_if<int64_t>(&raw)) return static_cast<long long>(*i);
    if (const std::string* s = std::get_if<std::string>(&raw)) return *s;
    if (const luab::Ref* r = std::get_if<luab::Ref>(&raw)) return *r;
    if (const luab::AnyObject* o = std::get_if<luab::AnyObject>(&raw)) return *o;
    // Other kinds stay wrapped as luab::Value, which ToScriptValue passes back unchanged.
    return value;
}

}  // namespace FrameWork
