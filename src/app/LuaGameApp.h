#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "app/LuaApp.h"
#include "platform/lua/Ref.h"

namespace FrameWork {
class BaseCommonCallFun;
}

namespace Lumara {

// The game's scripting application object: installs the script binding,
// fetches the scripts' application hooks each time a VM starts
// ("LUAINIT"), calls them, and releases them when the VM closes
// ("LUADISPOSE"). No hook outlives its VM; a hook that is not set makes its
// notice silent.
class LuaGameApp : public FrameWork::LuaApp {
public:
    LuaGameApp();
    ~LuaGameApp() override;

    void ConfigLuaVM() override;
    void OnInit() override;
    void InitLuaMain() override;
    void OnResetLuaModule() override;
    void OnFront() override;
    void OnBack() override;
    void OnExit() override;
    void BeforeVmDestroy() override;
    void OnProductItemDone() override;

    // "GameApp.OnNetworkStateChanged"(before, now) with the host's
    // reachability codes (0 none, 1 carrier data, 2 local network).
    static void OnNetworkChanged(int before, int now);

    luab::Ref MainFun;
    luab::Ref GameAppInitModuleFun;
    luab::Ref GameAppResetLogicModuleDataFun;
    luab::Ref GameAppOnFrontFun;
    luab::Ref GameAppOnBackFun;
    luab::Ref GameAppOnExitFun;
    luab::Ref GameAppBeforeVMDestroyFun;
    static inline luab::Ref GameAppNetworkStateFun;
    static inline luab::Ref GameAppProductDoneFun;

private:
    void FetchHooks();
    void ReleaseHooks();

    // What OnInit registered on the Lua host's messages, taken back only when
    // this object goes (its callbacks point into it).
    std::vector<std::pair<const char*, std::shared_ptr<FrameWork::BaseCommonCallFun>>> m_registrations;
};

}  // namespace Lumara
