// The bridge's two hot paths against the raw Lua C API doing the same work in
// the same process: a bound native method called from Lua (1,000 calls from a
// Lua loop) against a raw lua_CFunction behind a plain metatable, and a
// native-to-Lua call through a Ref (typed callback and by-value call) against
// a raw lua_pcall. Prints the ratios.
#include <lua.hpp>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "framework/BenchRatio.h"
#include "platform/lua/Module.h"
#include "platform/lua/Settings.h"
#include "platform/lua/Stack.h"
#include "platform/lua/State.h"

namespace {

// The total is 64-bit because one iteration alone adds 1,000 to it and the library picks the
// number of iterations.
struct Counter : std::enable_shared_from_this<Counter> {
    long long total = 0;
    void Add(int n) { total += n; }
};

constexpr int kCalls = 1000;
// The chunk returns the loop as a function, so it is compiled once and called many times. c:Add(1)
// looks the method up on every pass, so the lookup is measured along with the call.
const char kLoop[] = "return function(c, n) for i = 1, n do c:Add(1) end end";

// The userdata holds a pointer to the Counter and not the Counter itself, hence the double
// indirection. luaL_checkudata raises a Lua error for a value without the "RawCounter" metatable,
// and returning 0 tells Lua that there are no results.
int RawAdd(lua_State* L) {
    auto* counter = *static_cast<Counter**>(luaL_checkudata(L, 1, "RawCounter"));
    counter->Add(static_cast<int>(luaL_checkinteger(L, 2)));
    return 0;
}

// Leaves the loop function at the top of the stack and the counter below it.
void PrepareLoop(lua_State* L) {
    // Loading pushes the compiled chunk. Calling it replaces the chunk with the one function it
    // returns.
    luaL_loadstring(L, kLoop);
    lua_call(L, 0, 1);
}

void RunLoop(benchmark::State& bench, lua_State* L) {
    for (auto _ : bench) {
        // The stack starts as counter, loop. Once the loop is copied, the counter sits at -3.
        // Copies are needed because lua_pcall consumes the function and its arguments, and the
        // next iteration must find the same stack.
        lua_pushvalue(L, -1);
        lua_pushvalue(L, -3);
        lua_pushinteger(L, kCalls);
        if (lua_pcall(L, 2, 0, 0) != 0) {
            bench.SkipWithError(lua_tostring(L, -1));
            return;
        }
    }
    // One iteration is 1,000 calls, so the item rate in the report is per call and not per loop.
    bench.SetItemsProcessed(bench.iterations() * kCalls);
}

// A bound Counter; with a property, lookups go through the class's Lua
// index function instead of its methods table.
void RunBound(benchmark::State& bench, bool withProperty) {
    luab::State state;
    auto counter = luab::Module(state, "Bench").Class<Counter>("Counter").Method("Add", &Counter::Add);
    if (withProperty) counter.Property("total", &Counter::total);
    auto object = std::make_shared<Counter>();
    lua_State* L = state.L();
    // The object has to be pushed before PrepareLoop, since RunLoop expects the counter directly
    // below the function.
    luab::Stack<std::shared_ptr<Counter>>::Push(L, object);
    PrepareLoop(L);
    RunLoop(bench, L);
    benchmark::DoNotOptimize(object->total);
}

void BM_BoundMethodFromLua(benchmark::State& bench) {
    RunBound(bench, false);
}
BENCHMARK(BM_BoundMethodFromLua);

void BM_BoundMethodWithPropertiesFromLua(benchmark::State& bench) {
    RunBound(bench, true);
}
BENCHMARK(BM_BoundMethodWithPropertiesFromLua);

// The Counter stays on the C++ stack and Lua holds just its address, so it has to live until the
// loop has finished.
void BM_RawCFunctionFromLua(benchmark::State& bench) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    Counter counter;
    *static_cast<Counter**>(lua_newuserdata(L, sizeof(Counter*))) = &counter;
    // This builds the metatable { __index = { Add = RawAdd } }. The first lua_setfield fills the
    // methods table, the second moves that table into the metatable, and lua_setmetatable pops the
    // metatable, leaving the userdata on top for PrepareLoop.
    luaL_newmetatable(L, "RawCounter");
    lua_newtable(L);
    lua_pushcfunction(L, &RawAdd);
    lua_setfield(L, -2, "Add");
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    PrepareLoop(L);
    RunLoop(bench, L);
    benchmark::DoNotOptimize(counter.total);
    lua_close(L);
}
BENCHMARK(BM_RawCFunctionFromLua);

const char kCallee[] = "function inc(x) return x + 1 end";

void BM_TypedCallbackThroughRef(benchmark::State& bench) {
    luab::State state;
    state.DoString(kCallee);
    lua_State* L = state.L();
    lua_getglobal(L, "inc");
    // The callback is taken while the function is still on the stack. The pop then restores the
    // stack level before the loop.
    auto inc = luab::Stack<std::function<int(int)>>::Check(L, -1);
    lua_pop(L, 1);
    int x = 0;
    // Each result is the next argument, so every call depends on the one before it.
    for (auto _ : bench) x = inc(x);
    benchmark::DoNotOptimize(x);
}
BENCHMARK(BM_TypedCallbackThroughRef);

void BM_ValueCallThroughRef(benchmark::State& bench) {
    luab::State state;
    state.DoString(kCallee);
    luab::Ref inc = state.GetFunction("inc");
    double x = 0;
    // front() needs at least one result, which inc provides.
    for (auto _ : bench) x = inc.Call({x}).front().AsNumber();
    benchmark::DoNotOptimize(x);
}
BENCHMARK(BM_ValueCallThroughRef);

void BM_RawPcall(benchmark::State& bench) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_dostring(L, kCallee);
    lua_getglobal(L, "inc");
    // luaL_ref pops the function and stores it in the registry under an integer key, which the
    // loop uses to push it again for each call.
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_Integer x = 0;
    for (auto _ : bench) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pushinteger(L, x);
        if (lua_pcall(L, 1, 1, 0) != 0) {
            bench.SkipWithError(lua_tostring(L, -1));
            break;
        }
        x = lua_tointeger(L, -1);
        // Popping the result keeps the stack from growing by one slot per iteration.
        lua_pop(L, 1);
    }
    benchmark::DoNotOptimize(x);
    lua_close(L);
}
BENCHMARK(BM_RawPcall);

}  // namespace

int main(int argc, char** argv) {
    // Logging is switched off before a benchmark creates its state, so that log output cannot
    // enter the measured times.
    luab::Settings::SetDebugLogging(false);
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.times;
    benchsupport::ReportRatio("bound method / raw lua_CFunction",
                              t["BM_BoundMethodFromLua"] / t["BM_RawCFunctionFromLua"], 1.2);
    benchsupport::ReportRatio("bound method of a class with properties / raw lua_CFunction",
                              t["BM_BoundMethodWithPropertiesFromLua"] / t["BM_RawCFunctionFromLua"], 1.2);
    benchsupport::ReportRatio("typed callback through Ref / raw lua_pcall",
                              t["BM_TypedCallbackThroughRef"] / t["BM_RawPcall"], 1.3);
    benchsupport::ReportRatio("Ref::Call with values / raw lua_pcall",
                              t["BM_ValueCallThroughRef"] / t["BM_RawPcall"], 2);
    benchmark::Shutdown();
    return 0;
}
