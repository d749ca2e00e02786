// One frame of 1,000 objects whose LuaComponent runs an UpdateFun, against
// 1,000 bare lua_pcalls of the same function in the same run: aim at most
// 1.5x.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <memory>
#include <vector>

#include "framework/BenchRatio.h"
#include "platform/host/Host.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/State.h"
#include "ui/LuaComponent.h"
#include "ui/LuaComponentBindings.h"

namespace {

constexpr int kObjects = 1000;

constexpr const char* kUpdate = R"(
Calls = 0
function Update() Calls = Calls + 1 end
)";

// Gives both benchmarks the same Lua function. Bindings are registered before the script runs, and
// the function is fetched only after the script has defined it. The bare run uses the state
// without any components; the frame run calls Populate first.
struct Crowd {
    host::Host h;
    luab::State lua;
    luab::Ref update;

    Crowd() {
        luab::RegisterHostBindings(lua);
        FrameWork::RegisterLuaComponentBindings(lua);
        lua.DoString(kUpdate);
        update = lua.GetFunction("Update");
    }
    void Populate() {
        for (int i = 0; i < kObjects; ++i) {
            auto component = h.CreateObject("Holder")->AddComponent<FrameWork::LuaComponent>();
            component->UpdateFun = update;
        }
        // This frame runs before the starting count is read, so any calls it makes are left out of
        // the check.
        h.Step(1.0 / 60);  // the start notices
    }
    // Runs a Lua chunk to read the counter, so it is kept outside the timed loops.
    long long Calls() { return lua.DoString("return Calls").at(0).AsInteger(); }
};

void BM_BarePcalls(benchmark::State& state) {
    Crowd crowd;
    lua_State* L = crowd.lua.L();
    crowd.update.Push(L);
    // An absolute index stays right while copies are pushed above it; lua_pcall consumes the copy,
    // not the original.
    const int fn = lua_gettop(L);
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i) {
            lua_pushvalue(L, fn);
            if (lua_pcall(L, 0, 0, 0) != 0) {
                state.SkipWithError("Update raised");
                break;
            }
        }
    }
    // Drops the kept function and also an error message, if a failed call left one.
    lua_settop(L, fn - 1);
}
BENCHMARK(BM_BarePcalls);

void BM_LuaComponentFrame(benchmark::State& state) {
    Crowd crowd;
    crowd.Populate();
    const long long before = crowd.Calls();
    for (auto _ : state) crowd.h.Step(1.0 / 60);
    // The comparison is exact, so a skipped update and a double one both fail: 10 iterations must
    // add 10,000 calls.
    if (crowd.Calls() - before != static_cast<long long>(state.iterations()) * kObjects)
        state.SkipWithError("not every component updated once a frame");
}
BENCHMARK(BM_LuaComponentFrame);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double bare = reporter.Time("BM_BarePcalls");
    const double frame = reporter.Time("BM_LuaComponentFrame");
    benchsupport::ReportRatio("1,000 LuaComponent updates / 1,000 bare lua_pcalls",
                              bare > 0 ? frame / bare : 0, 1.5);
    benchmark::Shutdown();
    return 0;
}
