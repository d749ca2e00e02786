#include "app/LuaApp.h"

namespace FrameWork {

void LuaApp::InitLuaVM() {
    ConfigLuaVM();
    OnInit();
    InitLuaMain();
}

host::Routine LuaApp::AsyInitLuaVM(std::function<void(float)> OnProcess) {
    ConfigLuaVM();
    if (OnProcess) OnProcess(0.6f);
    co_await host::WaitNextFrame{};
    OnInit();
    if (OnProcess) OnProcess(0.7f);
    co_await host::WaitNextFrame{};
    if (OnProcess) OnProcess(0.8f);
    InitLuaMain();
    co_await host::WaitNextFrame{};
    if (OnProcess) OnProcess(0.9f);
    co_await host::WaitNextFrame{};
}

void LuaApp::ReStartLuaVM() {
    BeforeVmDestroy();
    InitLuaMain();
}

}  // namespace FrameWork
