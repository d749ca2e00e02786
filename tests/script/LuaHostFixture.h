/*
 * Gives script tests a host with Lua bundles on disk, a resource manager, a Lua manager and a
 * capture of the bridge's log. SetUp builds these in order of dependence and publishes the
 * managers as static instances; TearDown closes the VM and withdraws the instances before dropping
 * the objects. A test writes its bundles, starts the VM and then reads back the global `events`
 * list by evaluating Lua expressions. Bundle traffic is counted from the host's records, matched
 * by the same full path that the writing helpers use.
 */
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <spdlog/sinks/base_sink.h>

#include "content/AssetBundleVersionControl.h"
#include "content/AssetPackageConfig.h"
#include "content/AssetPackagePath.h"
#include "content/ResManager.h"
#include "framework/FrameWorkConfig.h"
#include "framework/GameConfig.h"
#include "framework/LogCapture.h"
#include "framework/PathTool.h"
#include "platform/android/FakeActivity.h"
#include "platform/android/JavaBridge.h"
#include "platform/lua/Log.h"
#include "platform/lua/Settings.h"
#include "platform/lua/State.h"
#include "script/BundleDirInfo.h"
#include "script/LuaManager.h"
#include "support/BundleBuilder.h"
#include "support/FrameworkFixture.h"
#include "support/HostDriver.h"

namespace scripttest {

namespace fs = std::filesystem;

// What the bridge's own logger ("luab") writes while a fixture lives.
class BridgeLog {
public:
    // The logger is shared and outlives the fixture, so the sink is added here and taken out again
    // in the destructor.
    BridgeLog() : m_sink(std::make_shared<Sink>()) { luab::Log().sinks().push_back(m_sink); }
    ~BridgeLog() {
        auto& sinks = luab::Log().sinks();
        // Erased by pointer, which leaves sinks added by others in place.
        std::erase(sinks, m_sink);
    }
    // A copy would share the sink, and the first of the two to be destroyed would detach it for
    // both.
    BridgeLog(const BridgeLog&) = delete;
    BridgeLog& operator=(const BridgeLog&) = delete;
    size_t Count(const std::string& fragment) const {
        size_t n = 0;
        // Adds one per matching line, however often the fragment occurs in it.
        for (const auto& line : m_sink->Lines()) n += line.find(fragment) != std::string::npos;
        return n;
    }

private:
    class Sink : public spdlog::sinks::base_sink<std::mutex> {
    public:
        // Returns a copy made under the mutex that base_sink holds while it calls sink_it_, so the
        // caller can walk the lines while logging goes on.
        std::vector<std::string> Lines() {
            std::lock_guard lock(this->mutex_);
            return m_lines;
        }

    protected:
        void sink_it_(const spdlog::details::log_msg& msg) override {
            // The payload is a view that is valid during this call, so its characters are copied.
            // It is the bare message, without time or level.
            m_lines.emplace_back(msg.payload.begin(), msg.payload.end());
        }
        // Lines are kept in memory, so there is nothing to flush.
        void flush_() override {}

    private:
        std::vector<std::string> m_lines;
    };
    std::shared_ptr<Sink> m_sink;
};

// A device whose packaged bundle root holds a Lua bundle set, an empty
// catalogue with the main package, a started resource manager and a Lua host
// on the object "App". The standard set (64-bit names):
//   lua/lua64.bndl             route table, the base script, main.lua.bytes
//   lua/lua64/game.bndl        game/*   (routed twice: the second entry loses)
//   lua/lua64/game_ui.bndl     game/ui/login/*
//   lua/lua64/config/item.bndl config/item/*      (inside the config prefix)
//   lua/lua64/extra.bndl       config/other/*     (outside it)
class LuaHostFixture : public testsupport::FrameworkFixture {
protected:
    using Files = std::map<std::string, std::string>;

    static constexpr const char* kData = "Assets/Lumara/Data/lua/";

    LuaHostFixture() : FrameworkFixture("script") {}
    void Configure(FrameWork::FrameWorkConfig& c) override {
        c.VersionDataFileName = "assetconfig/versiondata.bytes";
        c.DebugMode = false;
        c.HotUpdate = true;
        c.DebugLua = false;
    }
    void SetUp() override {
        // The base class comes first because the paths and the host used below depend on it.
        FrameworkFixture::SetUp();
        fs::create_directories(FrameWork::PathTool::AssetBundleBuildPath);
        fs::create_directories(FrameWork::PathTool::DownLoadPath());
        // Packaged files are read through the activity, as on the device.
        android::FakeActivity::Install(Host().Settings().device.streamingAssetsPath, "");
        // The catalogue has to be on disk before the resource manager starts. Derived fixtures can
        // override this step to supply another one.
        PrepareContent();
        // These settings are static and would carry over from an earlier test, so both are set to
        // known values.
        luab::Settings::SetSocketSupport(false);
        luab::Settings::SetDebugLogging(false);
        app = Host().CreateObject("App");
        res = app->AddComponent<FrameWork::ResManager>();
        // The static instance is a raw pointer; `res` is what keeps the manager alive.
        FrameWork::ResManager::SetInstance(res.get());
        res->StartRoutine(res->Init());
        // Init is a routine, so a frame is pumped to run it before the Lua manager is added.
        driver->PumpFrames(1);
        lua = app->AddComponent<FrameWork::LuaManager>();
        // No VM exists yet. The test writes its bundles first and then starts one.
        FrameWork::LuaManager::SetInstance(lua.get());
    }

    void TearDown() override {
        // TearDown also runs after a failed SetUp, when `lua` may still be empty. Closing comes
        // first, while both managers are still published.
        if (lua) lua->Close();
        FrameWork::LuaManager::SetInstance(nullptr);
        // Removes a factory that a test may have installed, as it is static and would reach the
        // next test.
        FrameWork::LuaManager::InstallDelegateFactory(nullptr);
        FrameWork::ResManager::SetInstance(nullptr);
        // Dropped once the static pointers are cleared, so those do not dangle, and before the
        // base class takes down the host.
        lua.reset();
        res.reset();
        app.reset();
        FrameworkFixture::TearDown();
        luab::Settings::SetSocketSupport(false);
    }

    // The catalogue the resource manager starts over.
    virtual void PrepareContent() { EmptyCatalogue(); }

    // A split-package configuration with the main package only and no
    // version data: every bundle routes to the packaged root.
    void EmptyCatalogue() {
        FrameWork::AssetPackageConfig packages;
        // Creates both containers empty; the paths container has to exist before Add is called
        // through it below.
        packages.AssetPackagePaths.emplace();
        packages.AssetPackageItems.emplace();
        auto entry = std::make_shared<FrameWork::AssetPackagePath>();
        entry->SetPackagePath("/");
        packages.AssetPackagePaths->Add("/", entry);
        packages.Serialize(FrameWork::PathTool::AssetBundleBuildPath + "/assetconfig/splitPackage.data");
        // The version control is a singleton, so entries from an earlier test are cleared to make
        // the lack of version data hold.
        FrameWork::AssetBundleVersionControl::Instance().Reset();
    }

    void Frames(int n) { driver->PumpFrames(n); }

    static std::string Width(bool is64) { return is64 ? "lua64" : "lua32"; }
    // Gives the path of a script inside a bundle. "game/gameapp.lua.bytes" becomes
    // "Assets/Lumara/Data/lua/lua64/code/game/gameapp.lua.bytes".
    static std::string CodeEntry(const std::string& file, bool is64 = true) {
        return std::string(kData) + Width(is64) + "/code/" + file;
    }
    // The route table lies beside the code folder, not in it, hence no "/code/" here.
    static std::string RouteEntry(bool is64 = true) {
        return std::string(kData) + Width(is64) + "/luaassetrouteinfo.asset";
    }
    // Load and unload records are compared with this exact string, so writing and counting must
    // both go through it.
    static std::string BundlePath(const std::string& bundle) {
        return FrameWork::PathTool::AssetBundleBuildPath + "/" + bundle;
    }
    static void WriteBundle(const std::string& bundle, const Files& entries) {
        testsupport::BundleBuilder builder;
        for (const auto& [entry, bytes] : entries) builder.Add(entry, bytes);
        // Names such as "lua/lua64/config/item.bndl" need nested folders that SetUp has not
        // created.
        fs::create_directories(fs::path(BundlePath(bundle)).parent_path());
        builder.Write(BundlePath(bundle));
    }
    // Keeps the order of the routes, which decides between two entries with the same key.
    static nlohmann::json Routes(const std::vector<FrameWork::BundleDirInfo>& routes) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& r : routes) list.push_back({{"key", r.key}, {"bundleName", r.bundleName}});
        return {{"dirBundleInfo", list}};
    }
    // The main bundle: route table, base script and `root` files (code root).
    static void WriteMainBundle(const std::vector<FrameWork::BundleDirInfo>& routes, const Files& root,
                                bool is64 = true) {
        Files entries{{RouteEntry(is64), Routes(routes).dump()},
                      {CodeEntry("luab_base.lua.bytes", is64), luab::BaseScriptText()}};
        // Assignment replaces an entry of the same name, so a test can supply its own
        // "luab_base.lua.bytes" through `root`.
        for (const auto& [file, text] : root) entries[CodeEntry(file, is64)] = text;
        WriteBundle(is64 ? "lua/lua64.bndl" : "lua/lua32.bndl", entries);
    }

    // The empty key stands for the main bundle. The second "game" must stay behind the first, or
    // the duplicate bundle, whose script raises an error, would be picked.
    static std::vector<FrameWork::BundleDirInfo> StandardRoutes() {
        return {{"", "lua/lua64.bndl"},
                {"game", "lua/lua64/game.bndl"},
                {"game/ui/login", "lua/lua64/game_ui.bndl"},
                {"config/item", "lua/lua64/config/item.bndl"},
                {"config/other", "lua/lua64/extra.bndl"},
                {"game", "lua/lua64/dup.bndl"}};
    }

    // Scripts that record what ran in the global list `events`.
    static std::string StandardMain() {
        // Loading the script logs "Main.lua" but merely defines Main, so the list tells loading
        // apart from the later call. An existing list is kept if the script runs twice in one VM.
        return R"(
            events = events or {}
            events[#events + 1] = "Main.lua"
            function Main() events[#events + 1] = "Main" end
        )";
    }
    static std::string StandardGameApp() {
        // The functions made by `note` find `events` when called, so a test may swap the list
        // after the start. They drop their arguments; the network hook logs its two codes instead.
        // Calls to uiManager.Update are counted rather than logged, which keeps frame updates out
        // of the list.
        return R"(
            GameApp = {}
            local function note(name) return function(...) events[#events + 1] = name end end
            GameApp.InitModule = note("InitModule")
            GameApp.ResetLogicModuleData = note("ResetLogicModuleData")
            GameApp.OnFront = note("OnFront")
            GameApp.OnBack = note("OnBack")
            GameApp.OnExit = note("OnExit")
            GameApp.BeforeVMDestroy = note("BeforeVMDestroy")
            GameApp.ProductDone = note("ProductDone")
            function GameApp.OnNetworkStateChanged(before, now)
                events[#events + 1] = "Network " .. tostring(before) .. " " .. tostring(now)
            end
            uiManager = { updates = 0 }
            function uiManager.Update() uiManager.updates = uiManager.updates + 1 end
            function uiManager.CloseAll() events[#events + 1] = "CloseAll" end
            return GameApp
        )";
    }

    // The parameter swaps the GameApp script alone, so a test can break or extend it while the
    // other bundles stay standard.
    void WriteStandardSet(const std::string& gameApp = StandardGameApp()) {
        WriteMainBundle(StandardRoutes(), {{"main.lua.bytes", StandardMain()}});
        // LoginSence keeps the text of what Init was given in `inits`, where a test can read it.
        WriteBundle("lua/lua64/game.bndl", {{CodeEntry("game/gameapp.lua.bytes"), gameApp},
                                            {CodeEntry("game/loginsence.lua.bytes"),
                                             "LoginSence = { inits = {} }\n"
                                             "function LoginSence.Init(info) "
                                             "LoginSence.inits[#LoginSence.inits + 1] = tostring(info) end\n"
                                             "return LoginSence"},
                                            {CodeEntry("game/later.lua.bytes"), "return 'later'"}});
        // Raises an error when loaded, so taking the wrong route fails loudly.
        WriteBundle("lua/lua64/dup.bndl",
                    {{CodeEntry("game/gameapp.lua.bytes"), "error('the duplicate route won')"}});
        WriteBundle("lua/lua64/game_ui.bndl", {{CodeEntry("game/ui/login/loginview.lua.bytes"),
                                                "LoginView = { loaded = true }\nreturn LoginView"}});
        // Config scripts lie directly under the width folder, without "/code/", so CodeEntry
        // cannot build this path.
        WriteBundle(
            "lua/lua64/config/item.bndl",
            {{std::string(kData) + "lua64/config/item/itemdata.lua.bytes", "return { kind = 'item' }"}});
        // The route key is "config/other", but the entry lies under "lua64/extra/other", so the
        // key alone does not give its path.
        WriteBundle("lua/lua64/extra.bndl",
                    {{std::string(kData) + "lua64/extra/other/x.lua.bytes", "return { kind = 'other' }"}});
    }

    // Requires a started VM, since the state pointer is dereferenced without a check.
    luab::State& State() { return *lua->GetState(); }
    // Takes an expression, not a statement, because "return " is put before it. The first result
    // is handed back.
    luab::Value Eval(const std::string& expression) { return State().DoString("return " + expression).at(0); }
    std::vector<std::string> Events() {
        std::vector<std::string> out;
        // Scripts that set no `events` give a length of 0 and so an empty result. Lua lists start
        // at 1, hence the loop bounds.
        auto n = Eval("#(events or {})").AsInteger();
        for (int64_t i = 1; i <= n; ++i) out.push_back(Eval("events[" + std::to_string(i) + "]").AsString());
        return out;
    }
    // `events` in one line, joined by ", ".
    std::string JoinedEvents() {
        std::string out;
        for (const auto& e : Events()) out += (out.empty() ? "" : ", ") + e;
        return out;
    }
    // Counts by full path and does not clear the records, so the number keeps growing over
    // restarts within a test.
    size_t BundleLoads(const std::string& bundle) {
        size_t n = 0;
        for (const auto& r : Host().Records().OfKind("bundle.load")) n += r.what == BundlePath(bundle);
        return n;
    }
    size_t BundleUnloads(const std::string& bundle) {
        size_t n = 0;
        for (const auto& r : Host().Records().OfKind("bundle.unload")) n += r.what == BundlePath(bundle);
        return n;
    }

    host::ObjectPtr app;
    std::shared_ptr<FrameWork::ResManager> res;
    std::shared_ptr<FrameWork::LuaManager> lua;
    testsupport::LogCapture logs;
    // Built before SetUp and destroyed after TearDown, so it also catches what the bridge logs
    // while the VM starts and closes.
    BridgeLog bridgeLog;
};

}  // namespace scripttest
