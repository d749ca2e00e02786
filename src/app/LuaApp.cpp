/*
 * Takes a Lua VM through configuring, registering, starting and entering the scripts, either in
 * one call or spread over frames.
 */
#include "app/LuaApp.h"

#include "script/LuaManager.h"

namespace FrameWork {

void LuaApp::InitLuaVM() {
    ConfigLuaVM();
    OnInit();
    if (LuaManager* lua = LuaManager::Instance()) lua->StartLuaVM();
    InitLuaMain();
}

host::Routine LuaApp::AsyInitLuaVM(std::function<void(float)> OnProcess) {
    ConfigLuaVM();
    if (OnProcess) OnProcess(0.6f);
    co_await host::WaitNextFrame{};
    OnInit();
    if (OnProcess) OnProcess(0.7f);
    co_await host::WaitNextFrame{};
    if (LuaManager* lua = LuaManager::Instance()) co_await lua->AsyStartLuaVM();
    if (OnProcess) OnProcess(0.8f);
    InitLuaMain();
    co_await host::WaitNextFrame{};
    if (OnProcess) OnProcess(0.9f);
    co_await host::WaitNextFrame{};
}

void LuaApp::ReStartLuaVM() {
    // Comes before Close, while the scripts can still be called in the old VM; InitLuaMain has to
    // wait for the new one.
    BeforeVmDestroy();
    if (LuaManager* lua = LuaManager::Instance()) {
        lua->Close();
        lua->StartLuaVM();
    }
    InitLuaMain();
}

}  // namespace FrameWork
