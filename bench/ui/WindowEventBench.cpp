// One click dispatched from a button's listener through the window's record
// to its Lua handler, against a bare lua_pcall of the same function with the
// same arguments: aim at most 2x. A recycling pass reusing 20 items, each
// calling its widget's Lua function through the window, against 20 bare
// lua_pcalls: aim at most 2x and well under 0.1 ms a pass.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <memory>
#include <vector>

#include "framework/BenchRatio.h"
#include "platform/host/Host.h"
#include "platform/lua/Function.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/State.h"
#include "platform/uikit/UIEventListener.h"
#include "platform/uikit/UIRecyclingList.h"
#include "ui/UIBindings.h"
#include "ui/WidgetBase.h"

namespace {

constexpr int kItems = 20;

// OnItem adds wrapIndex - realIndex, so the bare calls with i and -i add 2i each, 380 over items 0
// to 19. A call with equal indices would leave the counter unchanged.
constexpr const char* kHandlers = R"(
Calls = 0
function OnClick(target, go) Calls = Calls + 1 end
function OnItem(instance, go, wrapIndex, realIndex) Calls = Calls + wrapIndex - realIndex end
)";

// One window with a Lua click on a child button, and a separate list whose items call Lua through
// that window. The handlers are defined before their functions are fetched, and the click is added
// to the button before its listener is taken for the benchmark to fire.
struct Stage {
    host::Host h;
    luab::State lua;
    std::shared_ptr<FrameWork::UIBase> window;
    std::shared_ptr<host::SceneObject> button;
    std::shared_ptr<uikit::UIEventListener> listener;
    std::shared_ptr<uikit::UIRecyclingList> list;
    std::vector<std::shared_ptr<host::SceneObject>> items;

    Stage() {
        luab::RegisterHostBindings(lua);
        FrameWork::RegisterUIBindings(lua);
        lua.DoString(kHandlers);
        window = h.CreateObject("Win")->AddComponent<FrameWork::UIBase>();
        button = h.CreateObject("Btn", window->Object());
        window->AddLuaClick(button.get(), lua.GetFunction("OnClick"), {}, 0);
        listener = uikit::UIEventListener::Get(*button);
        auto listObject = h.CreateObject("List");
        list = listObject->AddComponent<uikit::UIRecyclingList>();
        const luab::Ref onItem = lua.GetFunction("OnItem");
        for (int i = 0; i < kItems; ++i) {
            auto item = h.CreateObject("Item", listObject.get());
            auto widget = item->AddComponent<FrameWork::WidgetBase>();
            // Each widget gets its own table, which the bare calls pass to the handler as its
            // instance argument.
            widget->LuaInstance = lua.NewTable();
            // The window keeps the handler under the widget, so every item has its own entry even
            // though all twenty share one function.
            window->mWrapItems.Open(*widget) = onItem;
            item->transform().localPosition = {0, -100.0f * static_cast<float>(i), 0};
            items.push_back(item);
        }
        // The weak pointer keeps the list from holding the window alive; once the window is gone,
        // the callback does nothing.
        list->onInitializeItem = [w = std::weak_ptr<FrameWork::UIBase>(window)](host::SceneObject* item,
                                                                                int wrap, int real) {
            if (auto self = w.lock()) self->WrapItemCallBack(item, wrap, real);
        };
    }
    long long Calls() { return lua.DoString("return Calls").at(0).AsInteger(); }
};

// One stage serves all four benchmarks, so the Lua counter keeps growing and the checks compare it
// with its value before the loop.
Stage& TheStage() {
    static Stage stage;
    return stage;
}

// The function and its arguments kept on the stack, pushed by copy.
void BM_BarePcallOfClickHandler(benchmark::State& state) {
    auto& stage = TheStage();
    lua_State* L = stage.lua.L();
    // The function sits at base + 1 and the button at base + 2 throughout the loop; each call
    // works on copies pushed above them.
    const int base = lua_gettop(L);
    lua_getglobal(L, "OnClick");
    luab::PushValue(L, stage.button);
    for (auto _ : state) {
        lua_pushvalue(L, base + 1);
        // Fills the handler's target parameter; the button follows as go.
        lua_pushnil(L);
        lua_pushvalue(L, base + 2);
        if (lua_pcall(L, 2, 0, 0) != 0) {
            state.SkipWithError("the handler raised");
            break;
        }
    }
    // Restores the stack to its height on entry, which the other benchmarks on this state rely on,
    // and drops an error message if a call failed.
    lua_settop(L, base);
}
BENCHMARK(BM_BarePcallOfClickHandler);

void BM_ClickThroughTheWindow(benchmark::State& state) {
    auto& stage = TheStage();
    const long long before = stage.Calls();
    // Fires the event on the listener directly, so the time covers dispatch and handler but no
    // input handling.
    for (auto _ : state) stage.listener->OnUIEvent("OnClick", {});
    if (stage.Calls() == before) state.SkipWithError("the click never reached Lua");
}
BENCHMARK(BM_ClickThroughTheWindow);

void BM_TwentyBarePcallsOfItemHandler(benchmark::State& state) {
    auto& stage = TheStage();
    lua_State* L = stage.lua.L();
    const int base = lua_gettop(L);
    lua_getglobal(L, "OnItem");
    // Leaves two slots per item above the function, its instance and then its object, so nothing
    // is looked up inside the loop.
    for (const auto& item : stage.items) {
        item->GetComponent<FrameWork::WidgetBase>()->LuaInstance.Push(L);
        luab::PushValue(L, item);
    }
    for (auto _ : state) {
        for (int i = 0; i < kItems; ++i) {
            lua_pushvalue(L, base + 1);
            // Item i has its instance at base + 2 + 2i and its object one above: base + 2 and base
            // + 3 for item 0, base + 40 and base + 41 for item 19.
            lua_pushvalue(L, base + 2 + 2 * i);
            lua_pushvalue(L, base + 3 + 2 * i);
            lua_pushinteger(L, i);
            lua_pushinteger(L, -i);
            if (lua_pcall(L, 4, 0, 0) != 0) {
                state.SkipWithError("the handler raised");
                break;
            }
        }
    }
    lua_settop(L, base);
}
BENCHMARK(BM_TwentyBarePcallsOfItemHandler);

void BM_RecyclingPassOfTwentyItems(benchmark::State& state) {
    auto& stage = TheStage();
    const long long before = stage.Calls();
    // Calls the list's update for each item by hand, so one iteration reuses all twenty without
    // moving anything.
    for (auto _ : state)
        for (int i = 0; i < kItems; ++i)
            stage.list->UpdateItem(stage.items[static_cast<size_t>(i)]->transform(), i);
    // The check relies on wrap and real indices whose differences do not sum to zero, because that
    // sum is what OnItem adds.
    if (stage.Calls() == before) state.SkipWithError("no item reached Lua");
}
BENCHMARK(BM_RecyclingPassOfTwentyItems);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double bare = reporter.Time("BM_BarePcallOfClickHandler");
    const double click = reporter.Time("BM_ClickThroughTheWindow");
    benchsupport::ReportRatio("click through the window / bare lua_pcall", bare > 0 ? click / bare : 0, 2.0);
    const double bareItems = reporter.Time("BM_TwentyBarePcallsOfItemHandler");
    const double pass = reporter.Time("BM_RecyclingPassOfTwentyItems");
    benchsupport::ReportRatio("recycling pass of 20 items / 20 bare lua_pcalls",
                              bareItems > 0 ? pass / bareItems : 0, 2.0);
    // No unit is set on these benchmarks, so times come in nanoseconds and are divided by 1e6 for
    // the budget: 50,000 ns is 0.05 ms, half of what is allowed.
    benchsupport::ReportBudget("recycling pass of 20 items", pass / 1e6, 0.1, " ms");
    benchmark::Shutdown();
    return 0;
}
