/*
 * Keeps references to the scripts' global functions and turns application notices into calls on
 * them. OnInit registers two callbacks on the Lua host: the init message fills the references and
 * the dispose message releases them, so a restarted VM gets fresh ones without a second OnInit.
 * ConfigLuaVM and OnInit have to run before the VM starts, or the init message would find no
 * callback here. The network and product hooks are static, shared by all instances.
 */
#include "app/LuaGameApp.h"

#include "app/LuaGameAppBinder.h"
#include "framework/CommonCShaperCallFun.h"
#include "platform/lua/DelegateFactory.h"
#include "script/LuaManager.h"
#include "update/DownloadHost.h"

namespace Lumara {

using FrameWork::LuaManager;

namespace {

void CallHook(const luab::Ref& hook) {
    if (hook.IsPresent()) hook.Call();
}

// Leaves the reference empty, so CallHook does nothing with it until the next fetch.
void ReleaseHook(luab::Ref& hook) {
    if (hook.IsPresent()) hook.Release();
    hook = {};
}

}  // namespace

LuaGameApp::LuaGameApp() = default;

// The registered callbacks capture this object, so they must leave the host before it goes.
LuaGameApp::~LuaGameApp() {
    if (LuaManager* lua = LuaManager::Instance())
        for (const auto& [message, callback] : m_registrations) lua->RemoveMsg(message, callback);
}

void LuaGameApp::ConfigLuaVM() {
    if (LuaManager* lua = LuaManager::Instance()) lua->RegisterBinder(std::make_shared<LuaGameAppBinder>());
    LuaManager::InstallDelegateFactory(
        std::make_shared<luab::DelegateFactory>(LuaGameAppBinder::MakeDelegateFactory()));
}

void LuaGameApp::OnInit() {
    // The download host sits below this library: it reaches the scripts'
    // network hook through the notice installed here. The hook itself is
    // class-wide and follows the VM, so one installation serves every VM.
    FrameWork::DownloadHost::SetScriptNetworkNotice(&LuaGameApp::OnNetworkChanged);
    LuaManager* lua = LuaManager::Instance();
    if (!lua) return;
    auto onInit =
        std::make_shared<FrameWork::CommonCShaperCallFun>([this](const std::any&) { FetchHooks(); });
    auto onDispose =
        std::make_shared<FrameWork::CommonCShaperCallFun>([this](const std::any&) { ReleaseHooks(); });
    lua->RegisterMsg(LuaManager::MSG_LuaInit, onInit);
    lua->RegisterMsg(LuaManager::MSG_LuaDispos, onDispose);
    // Keeps the same callback objects that were registered, because the destructor hands them to
    // RemoveMsg.
    m_registrations.emplace_back(LuaManager::MSG_LuaInit, onInit);
    m_registrations.emplace_back(LuaManager::MSG_LuaDispos, onDispose);
}

void LuaGameApp::FetchHooks() {
    LuaManager* lua = LuaManager::Instance();
    if (!lua) return;
    // A failing step ends the fetch (the message set swallows the error):
    // the hooks after it stay unset.
    lua->DoFile("Main.lua");
    lua->Require("Game/GameApp");
    auto fetch = [lua](luab::Ref& hook, const char* name) {
        // Drops what an earlier fetch left before the new function takes its place.
        hook.Release();
        hook = lua->GetLuaFun(name);
    };
    // The lookups come after Main.lua and the Require, so they see the globals those have set.
    fetch(MainFun, "Main");
    lua->InitUIUpdateFunc();
    fetch(GameAppInitModuleFun, "GameApp.InitModule");
    fetch(GameAppResetLogicModuleDataFun, "GameApp.ResetLogicModuleData");
    fetch(GameAppOnFrontFun, "GameApp.OnFront");
    fetch(GameAppOnBackFun, "GameApp.OnBack");
    fetch(GameAppOnExitFun, "GameApp.OnExit");
    fetch(GameAppNetworkStateFun, "GameApp.OnNetworkStateChanged");
    fetch(GameAppBeforeVMDestroyFun, "GameApp.BeforeVMDestroy");
    fetch(GameAppProductDoneFun, "GameApp.ProductDone");
}

void LuaGameApp::ReleaseHooks() {
    ReleaseHook(MainFun);
    ReleaseHook(GameAppInitModuleFun);
    ReleaseHook(GameAppResetLogicModuleDataFun);
    ReleaseHook(GameAppOnFrontFun);
    ReleaseHook(GameAppOnBackFun);
    ReleaseHook(GameAppOnExitFun);
    ReleaseHook(GameAppNetworkStateFun);
    ReleaseHook(GameAppBeforeVMDestroyFun);
    ReleaseHook(GameAppProductDoneFun);
}

// Main goes first, then GameApp.InitModule; a hook that is not set is skipped without holding back
// the other.
void LuaGameApp::InitLuaMain() {
    CallHook(MainFun);
    CallHook(GameAppInitModuleFun);
}

void LuaGameApp::OnResetLuaModule() {
    CallHook(GameAppResetLogicModuleDataFun);
}
void LuaGameApp::OnFront() {
    CallHook(GameAppOnFrontFun);
}
void LuaGameApp::OnBack() {
    CallHook(GameAppOnBackFun);
}

void LuaGameApp::OnExit() {
    LuaApp::OnExit();
    CallHook(GameAppOnExitFun);
}

void LuaGameApp::BeforeVmDestroy() {
    LuaApp::BeforeVmDestroy();
    CallHook(GameAppBeforeVMDestroyFun);
}

void LuaGameApp::OnProductItemDone() {
    LuaApp::OnProductItemDone();
    CallHook(GameAppProductDoneFun);
}

// Static, so it can be installed as a plain function pointer. While no VM runs the hook is empty
// and the change is dropped.
void LuaGameApp::OnNetworkChanged(int before, int now) {
    if (GameAppNetworkStateFun.IsPresent()) GameAppNetworkStateFun.Call({before, now});
}

}  // namespace Lumara
