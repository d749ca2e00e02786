// A simple tap dispatched by the recognizer through GestureListener to 50
// Lua callbacks registered with a table, against 50 raw lua_pcall calls of
// the same functions with the same arguments (the table and one gesture
// userdata made once).
#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "framework/BenchRatio.h"
#include "platform/gesture/GestureBindings.h"
#include "platform/gesture/TouchGesture.h"
#include "platform/lua/Function.h"
#include "platform/host/Host.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/Ref.h"
#include "platform/lua/Settings.h"
#include "platform/lua/Stack.h"
#include "platform/lua/State.h"
#include "platform/lua/Value.h"
#include "story/GestureListener.h"
#include "story/StoryBindings.h"

namespace {

// Must agree with the 50 written in the Lua loop below, since the constructor reads fns[1] to
// fns[kCallbacks].
constexpr int kCallbacks = 50;

// Member order matters: the functions and the table are released before the Lua state they refer
// to, and the state before the host.
struct World {
    World() {
        luab::RegisterHostBindings(state);
        gesture::RegisterGestureBindings(state);
        Lumara::RegisterStoryBindings(state);
        state.DoString(R"(
            hits = 0
            owner = {}
            fns = {}
            for i = 1, 50 do fns[i] = function(t, g) hits = hits + 1 end end
        )");
        auto object = host.CreateObject("Gestures");
        listener = object->AddComponent<Lumara::GestureListener>();
        recognizer = gesture::TouchGesture::Current();
        table = state.GetTable("owner");
        for (int i = 1; i <= kCallbacks; ++i)
            functions.push_back(state.DoString("return fns[" + std::to_string(i) + "]").at(0).AsRef());
        // Every callback is registered with the same table, so one raised tap makes 50 Lua calls.
        for (const auto& fn : functions) listener->AddLuaSimpleTap(fn, table);
        tap.type = gesture::GestureEvent::SimpleTap;
        tap.position = {10, 20};
        tap.touchCount = 1;
    }

    host::Host host;
    luab::State state;
    std::shared_ptr<Lumara::GestureListener> listener;
    gesture::TouchGesture* recognizer = nullptr;
    luab::Ref table;
    std::vector<luab::Ref> functions;
    gesture::Gesture tap;
};

// Shared by both benchmarks, so they call the same functions in the same state. It is built on
// first use, after main has switched debug logging off.
World& TheWorld() {
    static World world;
    return world;
}

// An iteration is one tap, hence 50 callbacks, and equals one pass of the inner loop in
// BM_RawPcall. The two times can therefore be divided without scaling.
void BM_TapThroughListener(benchmark::State& s) {
    auto& w = TheWorld();
    for (auto _ : s) w.recognizer->Raise(w.tap);
}
BENCHMARK(BM_TapThroughListener);

void BM_RawPcall(benchmark::State& s) {
    auto& w = TheWorld();
    lua_State* L = w.state.L();
    const int top = lua_gettop(L);
    std::vector<int> fns;
    for (const auto& fn : w.functions) {
        // Pushes the function for luaL_ref to pop, which leaves the stack level and gives the loop
        // an integer key for a cheap raw lookup.
        fn.Push(L);
        fns.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
    }
    w.table.Push(L);
    const int table = luaL_ref(L, LUA_REGISTRYINDEX);
    luab::PushValue(L, std::make_shared<gesture::Gesture>(w.tap));
    const int record = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : s) {
        for (int fn : fns) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
            lua_rawgeti(L, LUA_REGISTRYINDEX, table);
            lua_rawgeti(L, LUA_REGISTRYINDEX, record);
            // Consumes the function and both arguments and returns nothing, so the stack is level
            // again for the next callback.
            if (lua_pcall(L, 2, 0, 0) != 0) {
                s.SkipWithError(lua_tostring(L, -1));
                // Discards the message, so it must come after the message has been read.
                lua_settop(L, top);
                break;
            }
        }
    }
    // The state outlives this benchmark, and the library may run the function several times to
    // settle on an iteration count. Without the release, each run would leave 52 entries in the
    // registry: 50 functions, the table and the gesture.
    for (int fn : fns) luaL_unref(L, LUA_REGISTRYINDEX, fn);
    luaL_unref(L, LUA_REGISTRYINDEX, table);
    luaL_unref(L, LUA_REGISTRYINDEX, record);
}
BENCHMARK(BM_RawPcall);

}  // namespace

int main(int argc, char** argv) {
    luab::Settings::SetDebugLogging(false);
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.times;
    benchsupport::ReportRatio("tap through GestureListener to 50 Lua callbacks / 50 raw lua_pcall",
                              t["BM_TapThroughListener"] / t["BM_RawPcall"], 2);
    benchmark::Shutdown();
    return 0;
}
