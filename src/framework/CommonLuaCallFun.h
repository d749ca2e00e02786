#pragma once
#include <any>

#include "framework/BaseCommonCallFun.h"
#include "platform/lua/Ref.h"
#include "platform/lua/Value.h"

namespace FrameWork {

// A script function registered under a message name, optionally with the
// script table it is a method of. It never releases its references: the
// script that made it owns them.
class CommonLuaCallFun : public BaseCommonCallFun {
public:
    explicit CommonLuaCallFun(luab::Ref LuaFun) : LuaFun(std::move(LuaFun)) {}
    CommonLuaCallFun(luab::Ref LuaFun, luab::Ref LuaTarget)
        : LuaFun(std::move(LuaFun)), Target(std::move(LuaTarget)) {}

    // f(Target, value) with a live table, f(value) without one, nothing when
    // the function is gone. A script error reaches the caller.
    void Invoke(const std::any& value) override;

    // A message value as the scripts receive it: nil, booleans, numbers,
    // texts, references, bound objects and values passed through from a
    // script as they are; any other native value arrives as nil.
    static luab::Value ToScriptValue(const std::any& value);
    // A value from a script as a message value: the scalars unwrapped
    // (nil as an empty value), so native callbacks see plain types.
    static std::any FromScriptValue(const luab::Value& value);

    luab::Ref LuaFun;
    luab::Ref Target;
};

}  // namespace FrameWork
