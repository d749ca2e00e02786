/*
 * Runs a scene whose set-up, completion and unloading are written in a Lua module. Set-up requires
 * the module's file and calls its Init, and completion calls its Complete. The coroutine forms
 * pass a waiter along and suspend until the script finishes it, while the plain forms pass only
 * the scene arguments and return after the call.
 */
#include "app/LuaScene.h"

#include <lua.hpp>

#include "app/UtilApp.h"
#include "framework/WaitForCompleta.h"
#include "script/LuaManager.h"

namespace Lumara {

using FrameWork::UtilApp;

namespace {

// package.<table>[name] = nil in the running VM.
void ClearPackageEntry(const char* tablePath, const std::string& name) {
    auto* lua = FrameWork::LuaManager::Instance();
    if (!lua) return;
    luab::Ref table = lua->GetTable(tablePath);
    if (lua_State* L = table.L(); L && table.IsTable()) {
        table.Push(L);
        lua_pushnil(L);
        // The table lies just below the nil, hence index -2. lua_setfield pops the nil and lua_pop
        // the table, which leaves the stack as it was.
        lua_setfield(L, -2, name.c_str());
        lua_pop(L, 1);
    }
    table.Release();
}

}  // namespace

LuaScene::LuaScene(std::string name, std::string resScene, std::string preLoadGoPath, std::string luaPath,
                   std::string luaModuleName)
    : BaseScene(std::move(name), std::move(resScene), std::move(preLoadGoPath)),
      m_luaPath(std::move(luaPath)),
      m_LuaModuleName(std::move(luaModuleName)) {}

std::shared_ptr<LuaScene> LuaScene::CreateInstance(std::string name, std::string resScene,
                                                   std::string preLoadGoPath, std::string luaPath,
                                                   std::string luaModuleName) {
    return std::make_shared<LuaScene>(std::move(name), std::move(resScene), std::move(preLoadGoPath),
                                      std::move(luaPath), std::move(luaModuleName));
}

host::Routine LuaScene::CallAndWait(const char* function) {
    auto waiter = std::make_shared<FrameWork::WaitForCompleta>();
    // Without the function nothing would ever complete the waiter.
    if (UtilApp::CallMethod(m_LuaModuleName, function, {args, luab::Value::Object(waiter)}))
        co_await WaitForScript(waiter);
}

host::Routine LuaScene::InitSceneAsy() {
    Require(m_luaPath);
    co_await CallAndWait("Init");
}

void LuaScene::InitScene() {
    Require(m_luaPath);
    UtilApp::CallMethod(m_LuaModuleName, "Init", {args});
}

host::Routine LuaScene::CompleteAsy() {
    co_await CallAndWait("Complete");
}

void LuaScene::Complete() {
    UtilApp::CallMethod(m_LuaModuleName, "Complete", {args});
}

void LuaScene::UnLoad() {
    BaseScene::UnLoad();
    UtilApp::CallMethod(m_LuaModuleName, "UnLoad", {luab::Value(SceneName())});
    // Lua's require looks in package.loaded first and in package.preload next, so an entry left in
    // either would be used instead of running the file again.
    ClearPackageEntry("package.preload", m_luaPath);
    ClearPackageEntry("package.loaded", m_luaPath);
}

}  // namespace Lumara
