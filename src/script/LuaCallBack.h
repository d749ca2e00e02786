#pragma once
#include <any>

#include "platform/lua/Ref.h"

namespace FrameWork {

// A script callback: a function and the table it is a method of (may be
// missing). `param` is kept for the scripts' use only.
class LuaCallBack {
public:
    LuaCallBack() = default;
    LuaCallBack(luab::Ref func, luab::Ref target) : func(std::move(func)), target(std::move(target)) {}

    // Both functions equal and both tables equal; missing and released
    // references are all equal to each other.
    bool Equals(const LuaCallBack& other) const { return func == other.func && target == other.target; }
    bool operator==(const LuaCallBack& other) const { return Equals(other); }

    luab::Ref func;
    luab::Ref target;
    std::any param;
};

}  // namespace FrameWork
