// One protocol call of a window ("OnShow": the instance lookup and the
// protected call) against a bare lua_pcall of the same function in the same
// run: aim at most 2x.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <memory>

#include "framework/BenchRatio.h"
#include "platform/host/Host.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/State.h"
#include "ui/UIBindings.h"
#include "ui/UIPanelBase.h"
#include "ui/WindowLua.h"

namespace {

constexpr const char* kClass = R"(
Shown = 0
Win = {}
Win.__index = Win
function Win.new(comp) return setmetatable({}, Win) end
function Win:OnShow() Shown = Shown + 1 end
)";

struct Stage {
    host::Host h;
    luab::State lua;
    std::shared_ptr<FrameWork::UIPanelBase> window;

    Stage() {
        luab::RegisterHostBindings(lua);
        FrameWork::RegisterUIBindings(lua);
        FrameWork::WindowLua::UseState(&lua);
        lua.DoString(kClass);
        auto object = h.CreateObject("Win");
        object->SetActive(false);
        window = object->AddComponent<FrameWork::UIPanelBase>();
        window->BindLua("Win", luab::Value());
    }
    ~Stage() { FrameWork::WindowLua::UseState(nullptr); }
};

void BM_BarePcallOfOnShow(benchmark::State& state) {
    Stage stage;
    lua_State* L = stage.lua.L();
    stage.window->LuaInstance.Push(L);
    const int instance = lua_gettop(L);
    lua_getfield(L, instance, "OnShow");
    const int fn = lua_gettop(L);
    for (auto _ : state) {
        lua_pushvalue(L, fn);
        lua_pushvalue(L, instance);
        if (lua_pcall(L, 1, 0, 0) != 0) {
            state.SkipWithError("OnShow raised");
            break;
        }
    }
    lua_settop(L, instance - 1);
}
BENCHMARK(BM_BarePcallOfOnShow);

void BM_WindowOnShow(benchmark::State& state) {
    Stage stage;
    for (auto _ : state) stage.window->OnEnable();
    if (stage.lua.DoString("return Shown").at(0).AsInteger() == 0) state.SkipWithError("OnShow never ran");
}
BENCHMARK(BM_WindowOnShow);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double bare = reporter.Time("BM_BarePcallOfOnShow");
    const double window = reporter.Time("BM_WindowOnShow");
    benchsupport::ReportRatio("window \"OnShow\" / bare lua_pcall", bare > 0 ? window / bare : 0, 2.0);
    benchmark::Shutdown();
    return 0;
}
