#pragma once
#include <map>
#include <string>

#include "platform/lua/Ref.h"

namespace Lumara {

// What making an action reads of the runner that makes the event: its Lua
// action map, the folder of the Lua action classes and the base Lua class.
struct ActionContext {
    const std::map<std::string, std::string>* luaActionPathDict = nullptr;
    std::string actionRootPath;
    luab::Ref baseLuaClass;
};

}  // namespace Lumara
