#pragma once
#include <functional>
#include <memory>

namespace FrameWork {
class CommonCShaperCallFun;
}

namespace Lumara {

// Runs a release of a holder's Lua references when the VM closes
// ("LUADISPOSE" of the Lua host), from Hook until Unhook or its end.
class LuaDisposeHook {
public:
    LuaDisposeHook() = default;
    ~LuaDisposeHook() { Unhook(); }
    LuaDisposeHook(const LuaDisposeHook&) = delete;
    LuaDisposeHook& operator=(const LuaDisposeHook&) = delete;

    // Nothing when there is no Lua host yet.
    void Hook(std::function<void()> release);
    void Unhook();

private:
    std::shared_ptr<FrameWork::CommonCShaperCallFun> m_call;
};

}  // namespace Lumara
