/*
 * Builds, drives and tears down the Lua VM. A start first drops any remains, then creates the
 * state and the source loader, opens the native modules, registers types, delegates and waits,
 * loads the sources, starts the VM and fires the init message. Later steps use the state and
 * loader made by the first, so their order is fixed, whether they run at once or spread over
 * frames. While the VM runs, the frame update calls a cached script function. Closing goes the
 * other way: message first, then references, looper, state and loader.
 */
#include "script/LuaManager.h"

#include <lua.hpp>

#include "content/AssetBundleVersionControl.h"
#include "framework/FrameWorkConfig.h"
#include "framework/GameConfig.h"
#include "framework/LMDebuger.h"
#include "framework/TimeSnapShot.h"
#include "pb/LuaPb.h"
#include "platform/host/Host.h"
#include "platform/lua/DelegateFactory.h"
#include "platform/lua/Looper.h"
#include "platform/lua/LuaModules.h"
#include "platform/lua/Protected.h"
#include "platform/lua/ScriptWaits.h"
#include "platform/lua/Settings.h"
#include "platform/lua/State.h"
#include "script/LuaBinder.h"
#include "script/LuaFileHelper.h"

namespace FrameWork {

namespace {

// A function-local static is created on first use, so a factory can be installed before a manager
// exists.
std::shared_ptr<luab::DelegateFactory>& DelegateFactorySlot() {
    static std::shared_ptr<luab::DelegateFactory> factory;
    return factory;
}

// Closes a timed stage however the step ends.
class Stage {
public:
    explicit Stage(const char* name) { TimeSnapShot::SnapShot(name); }
    ~Stage() { TimeSnapShot::End(); }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;
};

// Runs a native module opener as a protected call, so an error in it becomes
// a ScriptError here instead of a panic; its result is stored in the loaded
// modules under `name`, where `require` finds it.
void OpenNativeModule(lua_State* L, lua_CFunction opener, const char* name) {
    const int top = lua_gettop(L);
    lua_pushcfunction(L, opener);
    try {
        // No arguments and one result: on success the module value is left on top of the stack.
        luab::ProtectedCall(L, 0, 1);
    } catch (const luab::ScriptError& error) {
        // Removes whatever the failed call left, so the caller's stack is as high as on entry.
        lua_settop(L, top);
        throw luab::ScriptError(
            std::string("Failed to open the native module '") + name + "': " + error.Message(),
            error.Traceback());
    }
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    // The stack now holds the module and then the loaded table, so -2 is the module. After this
    // copy is pushed, -2 in the next line is the loaded table.
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, name);
    lua_settop(L, top);
}

bool DebugLuaOn() {
    const FrameWorkConfig* config = GameConfig::Config();
    // A missing configuration counts as debugging switched off.
    return config && config->DebugLua;
}

}  // namespace

LuaManager::LuaManager() = default;

LuaManager::~LuaManager() {
    // The manager goes with its object: nothing of the VM outlives it, and the
    // bridge must not keep a loader that points into it.
    UIUpdate.Release();
    // The references belong to the state, so they are released before it is disposed.
    levelLoaded.Release();
    if (lua) lua->Dispose();
    if (luafileHelper) luafileHelper->Dispose();
}

void LuaManager::InstallDelegateFactory(std::shared_ptr<luab::DelegateFactory> factory) {
    DelegateFactorySlot() = std::move(factory);
}

luab::DelegateFactory* LuaManager::CurrentDelegateFactory() {
    return DelegateFactorySlot().get();
}

void LuaManager::DropVm() {
    UIUpdate.Release();
    UIUpdate = {};
    // Each part is checked on its own, because a start may have stopped after making only some of
    // them.
    if (loop) {
        // The looper gives up its script references while the state still exists; the state is
        // disposed further down.
        loop->ReleaseRefs();
        // Without a running host, or with the looper already destroyed, only the pointer is
        // dropped.
        if (auto* current = host::Host::CurrentOrNull(); current && !loop->IsDestroyed())
            current->DestroyImmediate(loop.get());
        loop.reset();
    }
    if (lua) {
        lua->Dispose();
        lua.reset();
    }
    if (luafileHelper) {
        luafileHelper->Dispose();
        luafileHelper.reset();
    }
}

void LuaManager::CreateStateAndOpenModules() {
    // What a start that failed part-way left behind goes first.
    DropVm();
    lua = std::make_unique<luab::State>();
    // The loader takes over source reads as soon as it is constructed, but the route table is not
    // read until LoadSources.
    luafileHelper = std::make_unique<LuaFileHelper>();
    Stage stage("Lua Open Base Libs");
    lua_State* L = lua->L();
    OpenNativeModule(L, &luaopen_pb, "pb");
    OpenNativeModule(L, &luaopen_cjson, "cjson");
    OpenNativeModule(L, &luaopen_cjson_safe, "cjson.safe");
    lua->SetTop(0);
}

void LuaManager::BindTypes() {
    if (luabinder) luabinder->Bind(*lua);
}

void LuaManager::InitDelegatesAndWaits() {
    if (auto* factory = CurrentDelegateFactory()) factory->Init(*lua);
    // shared_from_this needs a manager that is already owned by a shared_ptr, so this step cannot
    // run from the constructor.
    luab::ScriptWaits::Bind(*lua, shared_from_this());
}

void LuaManager::LoadSources() {
    Stage stage("Lua Load Lua File");
    // A failed load does not stop the start here. The flag is kept so that LaunchState can give
    // the reason if the VM then fails to start.
    m_mainBundleMissing = !luafileHelper->LoadLuaFiles();
}

void LuaManager::LaunchState() {
    {
        Stage stage("Lua VM Start");
        try {
            lua->Start();
        } catch (const luab::ScriptError& error) {
            // With the sources loaded, the error is passed on unchanged; the longer message is
            // only for a failed load.
            if (!m_mainBundleMissing) throw;
            // The registry knows why a downloaded main bundle is not usable.
            const std::string why = AssetBundleVersionControl::Instance().MainLuaBundleProblem();
            throw luab::ScriptError(
                "Failed to start the Lua VM: the Lua sources are unreadable (the main Lua bundle is missing "
                "or has no "
                "route table" +
                    (why.empty() ? std::string() : ": " + why) + "). " + error.Message(),
                error.Traceback());
        }
    }
    if (DebugLuaOn()) {
        luab::Settings::SetSocketSupport(true);
        lua->Preload("socket.core", &luaopen_socket_core);
        lua->Preload("mime.core", &luaopen_mime_core);
    }
    // The looper is added after the VM has started, so a start error leaves no looper component on
    // the object.
    loop = Object()->AddComponent<luab::Looper>();
    loop->Bind(*lua);
}

void LuaManager::FireInit() {
    ExecuteMsg(MSG_LuaInit, {});
}

void LuaManager::StartLuaVM() {
    // Stages nest: this one stays open around those of the steps below and closes last, even on an
    // early return or an exception.
    Stage stage("Init LuaVM");
    if (m_luaVMInited) return;
    CreateStateAndOpenModules();
    {
        Stage wrap("Lua  Binder Wrap");
        BindTypes();
        InitDelegatesAndWaits();
    }
    LoadSources();
    LaunchState();
    FireInit();
    // Set last, so listeners of the init message still see IsLuaVMComplete as false. If a step
    // throws, the flag stays false and the next start begins by dropping what was built.
    m_luaVMInited = true;
}

host::Routine LuaManager::AsyStartLuaVM() {
    // The steps and their order are those of StartLuaVM, with a frame between them. The VM counts
    // as complete only one frame after the init message.
    if (m_luaVMInited) co_return;
    CreateStateAndOpenModules();
    co_await host::WaitNextFrame{};
    BindTypes();
    co_await host::WaitNextFrame{};
    InitDelegatesAndWaits();
    co_await host::WaitNextFrame{};
    LoadSources();
    co_await host::WaitNextFrame{};
    LaunchState();
    co_await host::WaitNextFrame{};
    FireInit();
    co_await host::WaitNextFrame{};
    m_luaVMInited = true;
}

void LuaManager::Close() {
    // Sent before anything is released, so listeners can still use a running VM.
    ExecuteMsg(MSG_LuaDispos, {});
    // DropVm does not touch this reference, so it is released here, ahead of the state.
    levelLoaded.Release();
    levelLoaded = {};
    DropVm();
    m_luaVMInited = false;
}

void LuaManager::Reset() {
    if (!luafileHelper) return;
    // The state and the looper stay. Until a new loader is made, HasFile answers true and
    // LoadLuaFile does nothing.
    luafileHelper->Dispose();
    luafileHelper.reset();
}

void LuaManager::InUpdate(float /*time*/) {
    // The per-frame call skips the converted-value machinery: no arguments,
    // no results, the handler pushed from its registry slot.
    int base = 0;
    // A null result means there is nothing to call. Otherwise base is the stack height to return
    // to, and the slot above it holds the message handler given to lua_pcall.
    lua_State* L = UIUpdate.BeginCall(0, base);
    if (!L) return;
    if (lua_pcall(L, 0, 0, base + 1) != 0) {
        try {
            // Raises the script error as an exception; the handler below restores the stack before
            // passing it on, so failing frames do not pile up values.
            luab::ThrowProtectedCallError(L);
        } catch (...) {
            lua_settop(L, base);
            throw;
        }
    }
    lua_settop(L, base);
}

void LuaManager::InitUIUpdateFunc() {
    UIUpdate.Release();
    // The function is looked up once and kept, so a script that assigns a new function under this
    // name is not noticed until this runs again.
    UIUpdate = lua ? lua->GetFunction(UIMgrUpdate) : luab::Ref{};
}

void LuaManager::LoadLuaFile() {
    if (luafileHelper) luafileHelper->LoadLuaFiles();
}

bool LuaManager::HasFile(const std::string& filename) {
    return luafileHelper ? luafileHelper->HasFile(filename) : true;
}

void LuaManager::RequireState(const char* what) const {
    if (!lua || !lua->IsOpen())
        throw luab::ScriptError(std::string("Failed to ") + what + ": the Lua VM is not running.", {});
}

void LuaManager::DoFile(const std::string& filename) {
    // The temporary string lives until the end of the full expression, so the pointer stays valid
    // for the whole call.
    RequireState(("run '" + filename + "'").c_str());
    lua->DoFile(filename);
}

void LuaManager::Require(const std::string& filename) {
    RequireState(("require '" + filename + "'").c_str());
    lua->Require(filename);
}

luab::Ref LuaManager::GetTable(const std::string& fullPath) {
    if (!lua || !lua->IsOpen()) {
        LMDebuger::LogWarning("Failed to find the table '" + fullPath + "': the Lua VM is not running.",
                              LoggeTag::FRAMEWORK);
        return {};
    }
    return lua->GetTable(fullPath);
}

luab::Ref LuaManager::GetLuaFun(const std::string& funcName) {
    if (!lua || !lua->IsOpen()) return {};
    return lua->GetFunction(funcName);
}

std::optional<std::vector<luab::Value>> LuaManager::CallFunction(const std::string& funcName,
                                                                 const std::vector<luab::Value>& args) {
    if (!lua || !lua->IsOpen()) return std::nullopt;
    return lua->CallFunction(funcName, args);
}

luab::Ref LuaManager::NewLuaTable() {
    return lua && lua->IsOpen() ? lua->NewTable() : luab::Ref{};
}

void LuaManager::LuaFullGC() {
    if (lua) lua->FullGC();
}

void LuaManager::LuaGCStep() {
    if (lua) lua->GCStep(0);
}

int LuaManager::LuaMemory() const {
    return lua ? lua->MemoryKB() : 0;
}

void LuaManager::OnSceneUnLoad(const std::string& name) {
    if (!levelLoaded.IsPresent()) return;
    try {
        levelLoaded.Call({name});
    } catch (const luab::ScriptError&) {
        // Reported by the state's error hook; a scene unload goes on.
    }
}

}  // namespace FrameWork
