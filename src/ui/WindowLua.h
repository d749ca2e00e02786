#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/lua/Ref.h"
#include "platform/lua/Value.h"

namespace luab {
class State;
}

namespace FrameWork {

// The windows' way into the Lua VM: the class functions they bind through
// and the script-side window manager "uiManager". The VM is the Lua host's,
// or the one a host without a Lua host (a tool, a test) lends.
class WindowLua {
public:
    static constexpr const char* ModuleName = "uiManager";

    // The open VM, or null.
    static luab::State* State();
    // Lends `state` in place of the Lua host's; null gives it back.
    static void UseState(luab::State* state) { s_state = state; }

    // The global function at the dotted `path`, missing (without a warning:
    // a class without it is no fault) when absent or without a VM.
    static luab::Ref ClassFunction(const std::string& path);
    // "uiManager"."function"(nil, args...) through the Lua host's
    // CallFunction, its first result; nil when there is no VM or no such
    // function (the host warns of a missing one). Errors raised by the
    // script propagate.
    static luab::Value CallManager(const std::string& function, std::vector<luab::Value> args = {});

private:
    static inline luab::State* s_state = nullptr;
};

}  // namespace FrameWork
