// The Lua host's hot paths against the raw Lua C API doing the same work in
// the same process: the per-frame "uiManager.Update" call against a raw
// lua_pcall of the same function (without and with the traceback handler the
// host's call installs), and a VM start that requires 1,000 modules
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
#include "platform/lua/Protected.h"
#include "platform/lua/Settings.h"
#include "platform/lua/State.h"
#include "script/LuaManager.h"
#include "support/BundleBuilder.h"
#include "support/FrameworkFixture.h"
#include "support/HostDriver.h"

namespace {

namespace fs = std::filesystem;

// Ten folders of a hundred modules make the 1,000 that the start-up benchmark requires. A folder
// is also the unit of packing: WriteBundles gives each one its own bundle and its own route.
constexpr int kFolders = 10;
constexpr int kModulesPerFolder = 100;
const char kCode[] = "Assets/Lumara/Data/lua/lua64/code/";

// Appended piece by piece: gcc 12 at -O3 warns falsely on literal + string.
std::string ModuleName(int folder, int index) {
    std::string name("mods/f");
    name.append(std::to_string(folder)).append("/m").append(std::to_string(index));
    return name;
}

// Both start-up benchmarks take their sources from here, so they compile identical bytes. The
// number makes each module's text unique: folder 3, index 7 gives id 307, and its M.value(1)
// returns 308.
std::string ModuleSource(int folder, int index) {
    const std::string n = std::to_string(folder * kModulesPerFolder + index);
    std::string source("local M = { id = ");
    source.append(n).append(" }\nfunction M.value(x) return x + ").append(n);
    source.append(" end\nfunction M.name() return 'module ").append(n).append("' end\nreturn M\n");
    return source;
}

// A device whose packaged root holds the Lua bundles: the main one (routes,
// base script, the frame function) and one bundle per module folder; a
// started resource manager and a Lua host on "App".
class BenchHost {
public:
    // The order matters. The configuration goes in before the paths are derived from it, and the
    // bundles are written under those paths before the resource manager's Init routine is started.
    // That routine gets a pumped frame before the Lua manager is created.
    BenchHost() {
        config = std::make_shared<FrameWork::FrameWorkConfig>();
        config->DebugLua = false;
        FrameWork::GameConfig::InitGameConfig(config);
        testsupport::ResetPaths();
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
    // Closes the VM while the resource manager is still registered, then clears the instances.
    // SetInstance was given raw pointers, and the members holding the objects are released only
    // after this body, so nothing is left pointing at a destroyed manager.
    ~BenchHost() {
        lua->Close();
        FrameWork::LuaManager::SetInstance(nullptr);
        FrameWork::ResManager::SetInstance(nullptr);
        FrameWork::GameConfig::InitGameConfig(nullptr);
    }

    // Declared first, so it is built before the objects created in its host and destroyed after
    // them.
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
        // The route with the empty key names the main bundle, and the loop adds one route per
        // folder: "mods/f3" leads to "lua/lua64/f3.bndl". A module name must begin with its
        // folder's key, which is why ModuleName and this key share the "mods/f" prefix.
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
        main.Add("Assets/Lumara/Data/lua/lua64/luaassetrouteinfo.asset",
                 nlohmann::json{{"dirBundleInfo", routes}}.dump());
        main.Add(std::string(kCode) + "luab_base.lua.bytes", luab::BaseScriptText());
        // Update does no more than increment a global, so the per-frame benchmarks measure the
        // cost of the call rather than of the script.
        main.Add(std::string(kCode) + "main.lua.bytes",
                 "frames = 0\nuiManager = {}\nfunction uiManager.Update() frames = frames + 1 end\n");
        Write("lua/lua64.bndl", main);
    }
};

// Built on first use, which falls inside a benchmark and so after main has lowered the log level.
// The bundles are then written once for all benchmarks, while each benchmark opens and closes its
// own VM.
BenchHost& Host() {
    static BenchHost host;
    return host;
}

// Starts a VM and runs the script that defines uiManager. The returned pointer belongs to the Lua
// manager and is dead after its Close, so callers drop their references first and close last.
lua_State* StartWithUpdate(BenchHost& h) {
    h.lua->StartLuaVM();
    h.lua->DoFile("Main.lua");
    return h.lua->GetState()->L();
}

// A registry reference to "uiManager.Update", as a raw caller would keep it.
int UpdateRef(lua_State* L) {
    lua_getglobal(L, "uiManager");
    lua_getfield(L, -1, "Update");
    // luaL_ref pops the function it stores, leaving only the uiManager table for the pop below, so
    // the stack ends as it began.
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pop(L, 1);
    return ref;
}

void BM_UiManagerUpdateThroughTheHost(benchmark::State& bench) {
    auto& h = Host();
    StartWithUpdate(h);
    // Needs uiManager to exist, so it follows the start; being outside the loop, it adds nothing
    // to the measured time.
    h.lua->InitUIUpdateFunc();
    for (auto _ : bench) h.lua->InUpdate(0.033f);
    h.lua->Close();
}
BENCHMARK(BM_UiManagerUpdateThroughTheHost);

void BM_UiManagerUpdateRawPcall(benchmark::State& bench) {
    auto& h = Host();
    lua_State* L = StartWithUpdate(h);
    const int ref = UpdateRef(L);
    for (auto _ : bench) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        // With no arguments and no results, a successful call consumes the function and leaves the
        // stack level, so this loop needs no lua_settop.
        if (lua_pcall(L, 0, 0, 0) != 0) {
            bench.SkipWithError(lua_tostring(L, -1));
            break;
        }
    }
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    h.lua->Close();
}
BENCHMARK(BM_UiManagerUpdateRawPcall);

void BM_UiManagerUpdateRawPcallWithHandler(benchmark::State& bench) {
    auto& h = Host();
    lua_State* L = StartWithUpdate(h);
    const int ref = UpdateRef(L);
    luab::PushTraceback(L);
    const int handler = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : bench) {
        const int base = lua_gettop(L);
        lua_rawgeti(L, LUA_REGISTRYINDEX, handler);
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        // The handler must lie below the function and is named by its absolute index. With base 0
        // it sits at 1 and the function at 2; the call removes the function only.
        if (lua_pcall(L, 0, 0, base + 1) != 0) {
            bench.SkipWithError(lua_tostring(L, -1));
            break;
        }
        // Drops the handler, which lua_pcall leaves in place. Without this the stack would grow by
        // one slot per iteration.
        lua_settop(L, base);
    }
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    h.lua->Close();
}
BENCHMARK(BM_UiManagerUpdateRawPcallWithHandler);

void BM_StartRequiringAThousandModulesFromBundles(benchmark::State& bench) {
    auto& h = Host();
    std::vector<std::string> names;
    for (int f = 0; f < kFolders; ++f)
        for (int i = 0; i < kModulesPerFolder; ++i) names.push_back(ModuleName(f, i));
    // The VM's start and close are timed along with the requires. A new VM is needed each time
    // because loaded modules live in the Lua state, and a second require in the same one would not
    // load them again. The resource manager lives on in BenchHost, so its own start is not
    // counted.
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
        for (int i = 0; i < kModulesPerFolder; ++i)
            chunks.emplace_back(std::string("@").append(ModuleName(f, i)), ModuleSource(f, i));
    // The sources were generated above, outside the timing. Creating the state, opening the
    // libraries and closing it are counted, to match the VM start and close on the host's side.
    for (auto _ : bench) {
        lua_State* L = luaL_newstate();
        luaL_openlibs(L);
        for (const auto& [name, bytes] : chunks) {
            // Whether compiling or running fails, the message ends up on top of the stack, so one
            // branch reads both. On success the single result, the module's table, is there
            // instead and is popped below.
            if (luaL_loadbuffer(L, bytes.data(), bytes.size(), name.c_str()) != 0 ||
                lua_pcall(L, 0, 1, 0) != 0) {
                bench.SkipWithError(lua_tostring(L, -1));
                // Leaves only the loop over the chunks, so the state is still closed.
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
    // Medians of five runs: one run on a busy machine swings by a factor.
    std::vector<char*> args(argv, argv + argc);
    // Writable arrays, because Initialize takes char** and a string literal is const. They must
    // outlive that call.
    char repetitions[] = "--benchmark_repetitions=5";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    args.push_back(repetitions);
    args.push_back(aggregates);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::map<std::string, double> t;
    // The reporter's names carry the aggregate as a suffix. Only medians are kept, under the bare
    // name: "BM_UiManagerUpdateRawPcall_median" becomes "BM_UiManagerUpdateRawPcall". The length
    // test keeps the subtraction from wrapping around on names shorter than the suffix.
    for (const auto& [name, time] : reporter.times) {
        const std::string suffix = "_median";
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            t[name.substr(0, name.size() - suffix.size())] = time;
    }
    // Indexing the map yields 0 for a benchmark that did not run, for example one left out by a
    // filter, so the divisor is checked first.
    if (t["BM_UiManagerUpdateRawPcall"] > 0)
        std::printf("ratio: uiManager.Update through LuaManager.InUpdate / raw lua_pcall = %.2f\n",
                    t["BM_UiManagerUpdateThroughTheHost"] / t["BM_UiManagerUpdateRawPcall"]);
    // This is the like-for-like comparison, with a traceback handler on both sides, so it is the
    // one given a bound.
    benchsupport::ReportRatio(
        "uiManager.Update through LuaManager.InUpdate / raw lua_pcall with a traceback handler",
        t["BM_UiManagerUpdateThroughTheHost"] / t["BM_UiManagerUpdateRawPcallWithHandler"], 1.2);
    if (t["BM_LoadBufferOfTheSameBytes"] > 0)
        std::printf(
            "ratio: VM start requiring 1000 modules from bundles / luaL_loadbuffer of the same bytes = "
            "%.2f\n",
            t["BM_StartRequiringAThousandModulesFromBundles"] / t["BM_LoadBufferOfTheSameBytes"]);
    benchmark::Shutdown();
    return 0;
}
