// The Lua host's hot paths against the raw Lua C API doing the same work in
// the same process: the per-frame "uiManager.Update" call against a raw
// lua_pcall of the same function, and a VM start that requires 1,000 modules
// from routed bundles against luaL_loadbuffer and a call of the same bytes
// in a bare state. Prints the ratios.
#include <lua.hpp>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/ResManager.h"
#include "framework/BenchRatio.h"
#include "framework/FrameWorkConfig.h"
#include "framework/GameConfig.h"
#include "framework/LMDebuger.h"
#include "framework/PathTool.h"
#include "platform/lua/Settings.h"
#include "platform/lua/State.h"
#include "script/LuaManager.h"
#include "support/BundleBuilder.h"
#include "support/HostDriver.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 10;
constexpr int kModulesPerFolder = 100;
const char kCode[] = "Assets/Lumara/Data/lua/lua64/code/";

std::string ModuleName(int folder, int index) {
    return "mods/f" + std::to_string(folder) + "/m" + std::to_string(index);
}

std::string ModuleSource(int folder, int index) {
    const std::string n = std::to_string(folder * kModulesPerFolder + index);
    return "local M = { id = " + n + " }\n"
           "function M.value(x) return x + " + n + " end\n"
           "function M.name() return 'module " + n + "' end\n"
           "return M\n";
}

// A device whose packaged root holds the Lua bundles: the main one (routes,
// base script, the frame function) and one bundle per module folder; a
// started resource manager and a Lua host on "App".
class BenchHost {
public:
    BenchHost() {
        config = std::make_shared<FrameWork::FrameWorkConfig>();
        config->DebugLua = false;
        FrameWork::GameConfig::InitGameConfig(config);
        FrameWork::PathTool::_persistentDataPath.clear();
        FrameWork::PathTool::InitPathTool(*config);
        WriteBundles();
        app = driver.Host().CreateObject("App");
        res = app->AddComponent<FrameWork::ResManager>();
        FrameWork::ResManager::SetInstance(res.get());
        res->StartRoutine(res->Init());
        driver.PumpFrames(1);
        lua = app->AddComponent<FrameWork::LuaManager>();
        FrameWork::LuaManager::SetInstance(lua.get());
    }
    ~BenchHost() {
        lua->Close();
        FrameWork::LuaManager::SetInstance(nullptr);
        FrameWork::ResManager::SetInstance(nullptr);
        FrameWork::GameConfig::InitGameConfig(nullptr);
    }

    testsupport::HostDriver driver{"bench-lua-host"};
    std::shared_ptr<FrameWork::FrameWorkConfig> config;
    host::ObjectPtr app;
    std::shared_ptr<FrameWork::ResManager> res;
    std::shared_ptr<FrameWork::LuaManager> lua;

private:
    static void Write(const std::string& bundle, const testsupport::BundleBuilder& builder) {
        const std::string path = FrameWork::PathTool::AssetBundleBuildPath + "/" + bundle;
        fs::create_directories(fs::path(path).parent_path());
        builder.Write(path);
    }
    void WriteBundles() {
        nlohmann::json routes = nlohmann::json::array({{{"key", ""}, {"bundleName", "lua/lua64.bndl"}}});
        for (int f = 0; f < kFolders; ++f) {
            const std::string bundle = "lua/lua64/f" + std::to_string(f) + ".bndl";
            routes.push_back({{"key", "mods/f" + std::to_string(f)}, {"bundleName", bundle}});
            testsupport::BundleBuilder modules;
            for (int i = 0; i < kModulesPerFolder; ++i)
                modules.Add(std::string(kCode) + ModuleName(f, i) + ".lua.bytes", ModuleSource(f, i));
            Write(bundle, modules);
        }
        testsupport::BundleBuilder main;
        main.Add("Assets/Lumara/Data/lua/lua64/luaassetrouteinfo.asset", nlohmann::json{{"dirBundleInfo", routes}}.dump());
        main.Add(std::string(kCode) + "luab_base.lua.bytes", luab::BaseScriptText());
        main.Add(std::string(kCode) + "main.lua.bytes",
                 "frames = 0\nuiManager = {}\nfunction uiManager.Update() frames = frames + 1 end\n");
        Write("lua/lua64.bndl", main);
    }
};

BenchHost& Host() {
    static BenchHost host;
    return host;
}

void BM_UiManagerUpdateThroughTheHost(benchmark::State& bench) {
    auto& h = Host();
    h.lua->StartLuaVM();
    h.lua->DoFile("Main.lua");
    h.lua->InitUIUpdateFunc();
    for (auto _ : bench) h.lua->InUpdate(0.033f);
    h.lua->Close();
}
BENCHMARK(BM_UiManagerUpdateThroughTheHost);

void BM_UiManagerUpdateRawPcall(benchmark::State& bench) {
    auto& h = Host();
    h.lua->StartLuaVM();
    h.lua->DoFile("Main.lua");
    lua_State* L = h.lua->GetState()->L();
    lua_getglobal(L, "uiManager");
    lua_getfield(L, -1, "Update");
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pop(L, 1);
    for (auto _ : bench) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        if (lua_pcall(L, 0, 0, 0) != 0) {
            bench.SkipWithError(lua_tostring(L, -1));
            break;
        }
    }
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    h.lua->Close();
}
BENCHMARK(BM_UiManagerUpdateRawPcall);

void BM_StartRequiringAThousandModulesFromBundles(benchmark::State& bench) {
    auto& h = Host();
    std::vector<std::string> names;
    for (int f = 0; f < kFolders; ++f)
        for (int i = 0; i < kModulesPerFolder; ++i) names.push_back(ModuleName(f, i));
    for (auto _ : bench) {
        h.lua->StartLuaVM();
        for (const auto& name : names) h.lua->Require(name);
        h.lua->Close();
    }
    bench.SetItemsProcessed(bench.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_StartRequiringAThousandModulesFromBundles)->Unit(benchmark::kMillisecond);

void BM_LoadBufferOfTheSameBytes(benchmark::State& bench) {
    std::vector<std::pair<std::string, std::string>> chunks;
    for (int f = 0; f < kFolders; ++f)
        for (int i = 0; i < kModulesPerFolder; ++i) chunks.emplace_back("@" + ModuleName(f, i), ModuleSource(f, i));
    for (auto _ : bench) {
        lua_State* L = luaL_newstate();
        luaL_openlibs(L);
        for (const auto& [name, bytes] : chunks) {
            if (luaL_loadbuffer(L, bytes.data(), bytes.size(), name.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
                bench.SkipWithError(lua_tostring(L, -1));
                break;
            }
            lua_pop(L, 1);
        }
        lua_close(L);
    }
    bench.SetItemsProcessed(bench.iterations() * static_cast<int64_t>(chunks.size()));
}
BENCHMARK(BM_LoadBufferOfTheSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    luab::Settings::SetDebugLogging(false);
    // The timed start-up stages log at information level on every start.
    FrameWork::LogerConfig quiet;
    quiet.level = FrameWork::LoggerLevel::Warnning;
    FrameWork::LMDebuger::InitLogerConfig(quiet);
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.times;
    if (t["BM_UiManagerUpdateRawPcall"] > 0)
        std::printf("ratio: uiManager.Update through LuaManager.InUpdate / raw lua_pcall = %.2f\n",
                    t["BM_UiManagerUpdateThroughTheHost"] / t["BM_UiManagerUpdateRawPcall"]);
    if (t["BM_LoadBufferOfTheSameBytes"] > 0)
        std::printf("ratio: VM start requiring 1000 modules from bundles / luaL_loadbuffer of the same bytes = %.2f\n",
                    t["BM_StartRequiringAThousandModulesFromBundles"] / t["BM_LoadBufferOfTheSameBytes"]);
    benchmark::Shutdown();
    return 0;
}
