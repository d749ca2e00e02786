#include "ui/WindowLua.h"

#include "platform/lua/State.h"
#include "script/LuaManager.h"

namespace FrameWork {

luab::State* WindowLua::State() {
    luab::State* state = s_state;
    if (!state)
        if (auto* lua = LuaManager::Instance()) state = lua->GetState();
    return state && state->IsOpen() ? state : nullptr;
}

luab::Ref WindowLua::ClassFunction(const std::string& path) {
    luab::State* state = State();
    return state ? state->GetFunction(path, false) : luab::Ref{};
}

luab::Value WindowLua::CallManager(const std::string& function, std::vector<luab::Value> args) {
    const std::string path = std::string(ModuleName) + "." + function;
    args.insert(args.begin(), luab::Value());
    // The Lua host's own call path, as the scripts' Util.CallLuaMethod takes
    // it; a lent VM (no Lua host) is called the same way.
    std::optional<std::vector<luab::Value>> results;
    if (s_state)
        results = s_state->CallFunction(path, args);
    else if (auto* lua = LuaManager::Instance())
        results = lua->CallFunction(path, args);
    return results && !results->empty() ? results->front() : luab::Value();
}

}  // namespace FrameWork
