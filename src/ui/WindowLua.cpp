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
    luab::Ref fn = ClassFunction(std::string(ModuleName) + "." + function);
    if (!fn.IsFunction()) return {};
    args.insert(args.begin(), luab::Value());
    auto results = fn.Call(args);
    return results.empty() ? luab::Value() : results.front();
}

}  // namespace FrameWork
