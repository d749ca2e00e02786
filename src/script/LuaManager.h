#pragma once
#include "framework/ManagerInstance.h"
#include "framework/StandInManager.h"

namespace FrameWork {

// The Lua host. Until the VM lands it is the manager protocol with the
// message names others register on; no VM is ever reported started.
class LuaManager : public StandInManager, public ManagerInstance<LuaManager> {
public:
    static constexpr const char* MSG_LuaInit = "LUAINIT";
    static constexpr const char* MSG_LuaReset = "LUAREST";
    static constexpr const char* MSG_LuaDispos = "LUADISPOSE";
    static constexpr const char* UIMgrUpdate = "uiManager.Update";

    LuaManager() : StandInManager("LuaManager") {}

    bool IsLuaVMComplete() const { return m_luaVMInited; }

private:
    bool m_luaVMInited = false;
};

}  // namespace FrameWork
