// One protocol call of a window ("OnShow": the instance lookup and the
// protected call) against a bare lua_pcall of the same function in the same
// run: aim at most 2x. Opening and closing a window of 3 panels and 5
// pre-created children through a Lua window manager, against a plain
// instantiate and destroy of the same template: aim under 1 ms, the ratio
// printed beside it.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdio>
#include <memory>

#include "framework/BenchRatio.h"
#include "platform/animation/AnimationModule.h"
#include "platform/graphics/GraphicsModule.h"
#include "platform/host/ComponentRegistry.h"
#include "platform/host/Host.h"
#include "platform/lua/Module.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/uikit/UikitModule.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/State.h"
#include "ui/UIBindings.h"
#include "ui/UILayer.h"
#include "ui/UIPanelBase.h"
#include "ui/WindowLua.h"

namespace {

// Times four loops, each on a fixture built before timing starts, and then compares them in pairs.
// Shop holds a host, a Lua state and the window template for the two open and close loops; Stage
// holds one bound window for the two OnShow loops. Both hand their Lua state to WindowLua through
// a static pointer and take it back on destruction, so only one fixture may be alive at a time.
// After the runs, main looks the times up by benchmark name, so those strings must match the
// function names.
constexpr const char* kClass = R"(
Shown = 0
Win = {}
Win.__index = Win
function Win.new(comp) return setmetatable({}, Win) end
function Win:OnShow() Shown = Shown + 1 end
)";

// The scripts' window manager reduced to the open and close order, with
// classes whose protocol functions all run.
constexpr const char* kManager = R"(
View = {}
View.__index = View
for _, name in ipairs({'Awake', 'OnShow', 'Start', 'FirstCallFixedUpdate', 'OnHide', 'Destroy'}) do
    View[name] = function(self) self.calls = self.calls + 1 end
end
function View.new(comp, param) return setmetatable({calls = 0, param = param}, View) end
Shop, Item = View, View
function Open()
    local w = Spawner.Spawn()
    w:Create(7, 'Shop', 'Shop', nil)
    w:InitDepthInfo()
    UILayer.AddUI(w)
    w:Show()
    return w
end
function Close(w)
    w:Hide()
    UILayer.RemoveUI(w)
    w:Destroy()
end
)";

// 3 panels and 5 pre-created children, one of them inactive.
nlohmann::json ShopTemplate() {
    nlohmann::json items = nlohmann::json::array();
    for (int i = 0; i < 5; ++i)
        items.push_back(
            {{"name", "Item" + std::to_string(i)},
             {"active", i != 4},
             {"components", {{{"type", "UIBase"}, {"BindLuaClassName", "Item"}, {"LuaParam", "p"}}}}});
    // The three panels are the UIPanel entries on the root, on Content and on Page. The root
    // starts inactive, so whoever instantiates the template has to activate it.
    return {
        {"name", "Shop"},
        {"active", false},
        {"components", {{{"type", "UIPanelBase"}, {"Layer", 1000}}, {{"type", "UIPanel"}}}},
        {"children",
         {{{"name", "Content"}, {"components", {{{"type", "UIPanel"}, {"depth", 3}}}}, {"children", items}},
          {{"name", "Page"}, {"components", {{{"type", "UIPanel"}, {"depth", 1}}}}}}}};
}

// Members are destroyed in reverse order, after the destructor body, so the layers are cleared and
// the static pointer is reset while lua still exists. The Spawn lambda keeps this, so a Shop must
// stay where it was built.
struct Shop {
    host::Host h;
    luab::State lua;
    host::TemplateAsset tmpl{"Shop", "ui/shop.prefab", ShopTemplate()};

    Shop() {
        host::GraphicsModule::Install(h);
        host::PhysicsModule::Install(h);
        host::AnimationModule::Install(h);
        uikit::Install(h);
        // These names are the "type" strings in ShopTemplate, so they are registered before
        // anything is instantiated.
        h.Registry().Register<FrameWork::UIBase>("UIBase");
        h.Registry().Register<FrameWork::UIPanelBase>("UIPanelBase");
        luab::RegisterHostBindings(lua);
        FrameWork::RegisterUIBindings(lua);
        FrameWork::WindowLua::UseState(&lua);
        FrameWork::UILayer::Clear();
        // Lets Open create its window from the script. The returned script value belongs to the
        // root's UIPanelBase, so the template's root must carry that component.
        luab::Module(lua).StaticClass("Spawner").StaticMethod("Spawn", [this] {
            auto object = h.Instantiate(tmpl);
            return object->GetComponent<FrameWork::UIPanelBase>()->ScriptValue();
        });
        lua.DoString(kManager);
    }
    ~Shop() {
        FrameWork::UILayer::Clear();
        FrameWork::WindowLua::UseState(nullptr);
    }
};

void BM_InstantiateAndDestroyTemplate(benchmark::State& state) {
    Shop shop;
    for (auto _ : state) {
        auto object = shop.h.Instantiate(shop.tmpl);
        object->SetActive(true);
        // One step with the object live and one after its removal, the same two steps the window
        // loop takes, so the ratio compares equal frame work.
        shop.h.Step(1.0 / 60);
        shop.h.Destroy(object.get());
        shop.h.Step(1.0 / 60);
    }
}
BENCHMARK(BM_InstantiateAndDestroyTemplate);

void BM_OpenAndCloseWindow(benchmark::State& state) {
    Shop shop;
    luab::Ref open = shop.lua.GetFunction("Open");
    luab::Ref close = shop.lua.GetFunction("Close");
    for (auto _ : state) {
        auto window = open.Call({});
        shop.h.Step(1.0 / 60);
        // Open returns one value, the window, and Close takes that same value as w.
        close.Call({window.at(0)});
        shop.h.Step(1.0 / 60);
    }
    // Checked once after the loop: a window left behind by any cycle turns the result into an
    // error instead of a time.
    if (!FrameWork::UILayer::Windows(FrameWork::UILayer::Layer::PopupLayer).empty())
        state.SkipWithError("a closed window stayed in its band");
}
BENCHMARK(BM_OpenAndCloseWindow);

struct Stage {
    host::Host h;
    luab::State lua;
    std::shared_ptr<FrameWork::UIPanelBase> window;

    Stage() {
        luab::RegisterHostBindings(lua);
        FrameWork::RegisterUIBindings(lua);
        FrameWork::WindowLua::UseState(&lua);
        // The script defines Win, the class name that BindLua is given below, so it runs first.
        lua.DoString(kClass);
        auto object = h.CreateObject("Win");
        object->SetActive(false);
        window = object->AddComponent<FrameWork::UIPanelBase>();
        window->BindLua("Win", luab::Value());
    }
    ~Stage() { FrameWork::WindowLua::UseState(nullptr); }
};

// Keeps the instance and its OnShow function on the stack and pushes copies for each call, so the
// field lookup stays outside the timing. On an empty stack the instance is at 1 and the function
// at 2; the copies go to 3 and 4, and a successful lua_pcall with no results brings the top back
// to 2. A failed call leaves its error message on top, which the final lua_settop removes along
// with the rest.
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
    // Win:OnShow counts its calls in the global Shown, so zero means OnEnable never reached the
    // script.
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
    // A reference time of zero gives a ratio of 0 instead of a division by zero.
    benchsupport::ReportRatio("window \"OnShow\" / bare lua_pcall", bare > 0 ? window / bare : 0, 2.0);
    const double plain = reporter.Time("BM_InstantiateAndDestroyTemplate");
    const double cycle = reporter.Time("BM_OpenAndCloseWindow");
    std::printf(
        "reference: plain instantiate and destroy = %.4g ms; window open and close / reference = %.3g\n",
        plain / 1e6, plain > 0 ? cycle / plain : 0);
    // These benchmarks set no unit, so times are in nanoseconds, and dividing by 1e6 gives
    // milliseconds: 800,000 becomes 0.8 against the limit of 1.
    benchsupport::ReportBudget("window open and close (3 panels, 5 children)", cycle / 1e6, 1.0, " ms");
    benchmark::Shutdown();
    return 0;
}
