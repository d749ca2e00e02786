/*
 * Exercises the Lua state wrapper: opening and preloading native modules, how failures come back
 * to C++, which loaded library supplies the Lua API, and what the base script sets up. The tests
 * work on the fixture's state; scripts go in through Run or Eval, results come back as typed
 * values, and protected failures collect in the errors list. Tests that use UpdateEvent or the
 * base table call Start first, since the base script creates them.
 */
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LuaTestSupport.h"
#include "platform/lua/LuaModules.h"
#include "platform/lua/Settings.h"

namespace luab::test {
namespace {

using StateTest = StateFixture;

TEST_F(StateTest, NativeModulesOpenIntoLoaded) {
    EXPECT_TRUE(state->OpenModule(&luaopen_cjson, "cjson"));
    EXPECT_TRUE(state->OpenModule(&luaopen_cjson_safe, "cjson.safe"));
    // Drops whatever the two opens left behind, so the evaluations below begin on an empty stack.
    state->SetTop(0);
    EXPECT_EQ(state->GetTop(), 0);
    EXPECT_EQ(Eval("require('cjson').encode({1, 2})").AsString(), "[1,2]");
    // The safe variant returns nil on malformed text instead of raising, so the unclosed brace
    // gives a plain comparison rather than a ScriptError.
    EXPECT_TRUE(Eval("require('cjson.safe').decode('{') == nil").AsBool());
}

TEST_F(StateTest, AFailingOpenerIsReportedNotThrown) {
    auto failing = [](lua_State* L) -> int { return luaL_error(L, "opener broke"); };
    EXPECT_FALSE(state->OpenModule(failing, "broken"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("opener broke"), std::string::npos);
    // A failed open must leave the stack balanced, or leftovers would shift the indexes of later
    // calls.
    EXPECT_EQ(state->GetTop(), 0);
}

TEST_F(StateTest, SocketModulesNeedSocketSupport) {
    // This switch is static, not part of the state, so the test sets it explicitly and turns it
    // off again at the end for the tests that follow.
    Settings::SetSocketSupport(false);
    EXPECT_FALSE(state->Preload("socket.core", &luaopen_socket_core));
    // A refused Preload leaves nothing under the name, so require finds no loader and raises.
    EXPECT_THROW(Run("require 'socket.core'"), ScriptError);
    Settings::SetSocketSupport(true);
    EXPECT_TRUE(state->Preload("socket.core", &luaopen_socket_core));
    EXPECT_TRUE(state->Preload("mime.core", &luaopen_mime_core));
    EXPECT_EQ(Eval("type(require('socket.core').gettime())").AsString(), "number");
    EXPECT_EQ(Eval("require('mime.core').b64('hi')").AsString(), "aGk=");
    Settings::SetSocketSupport(false);
}

// Callback for dl_iterate_phdr. Returning 0 continues the walk, where another value would end it;
// a null name is stored as an empty string because std::string cannot be built from null.
int CollectObjects(dl_phdr_info* info, size_t, void* data) {
    static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name ? info->dlpi_name : "");
    return 0;
}

TEST(LuaRuntime, OnlyLuaJitProvidesTheLuaApi) {
    std::vector<std::string> objects;
    dl_iterate_phdr(&CollectObjects, &objects);
    int luajit = 0;
    for (const auto& name : objects) {
        EXPECT_EQ(name.find("liblua5."), std::string::npos) << "a second Lua runtime is loaded: " << name;
        if (name.find("libluajit") != std::string::npos) ++luajit;
    }
    EXPECT_EQ(luajit, 1);
    Dl_info info{};
    // dladdr returns 0 on failure and otherwise names the object that contains the address, which
    // shows where the symbol was really bound.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&lua_pushnil), &info), 0);
    EXPECT_NE(std::string(info.dli_fname).find("libluajit"), std::string::npos) << info.dli_fname;
    // The static modules are inside the executable, not loaded from a library.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&luaopen_cjson), &info), 0);
    EXPECT_EQ(std::string(info.dli_fname).find(".so"), std::string::npos) << info.dli_fname;
}

TEST_F(StateTest, StartRunsTheBaseScript) {
    EXPECT_FALSE(state->Started());
    state->Start();
    EXPECT_TRUE(state->Started());
    EXPECT_EQ(Eval("type(UpdateEvent)").AsString(), "table");
    EXPECT_EQ(Eval("type(Routine.WaitSeconds)").AsString(), "function");
    Ref base = state->BaseTable();
    EXPECT_TRUE(base.IsTable());
}

// One handler raises, yet the next still runs, and the error is reported once. The pair of
// OnUpdate and obj is added twice but called once, so seen holds a single entry.
TEST_F(StateTest, FrameEventsCallEveryHandlerAndReportFailures) {
    state->Start();
    Run(R"(
        seen = {}
        local obj = { name = "obj" }
        function obj.OnUpdate(self, dt) seen[#seen + 1] = self.name .. dt end
        UpdateEvent:Add(function() error("handler broke") end)
        UpdateEvent:Add(obj.OnUpdate, obj)
        UpdateEvent:Add(obj.OnUpdate, obj)  -- the same pair once
    )");
    Ref base = state->BaseTable();
    lua_State* L = state->L();
    base.Push(L);
    lua_getfield(L, -1, "update");
    // Removing the base table leaves the update function directly below its argument, the layout a
    // protected call needs. The argument 2 joined to the name "obj" gives "obj2".
    lua_remove(L, -2);
    lua_pushnumber(L, 2);
    State::PCall(L, 1, 0);
    EXPECT_EQ(Eval("#seen").AsInteger(), 1);
    EXPECT_EQ(Eval("seen[1]").AsString(), "obj2");
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("handler broke"), std::string::npos);
}

TEST_F(StateTest, GetFunctionWarnsAndCollectorControls) {
    EXPECT_FALSE(state->GetFunction("GameApp.Nope").IsPresent());
    EXPECT_GT(state->MemoryKB(), 0);
    // Clearing the variable only makes the tables unreachable; FullGC has to bring the figure
    // below the reading taken just before it.
    Run("garbage = {} for i = 1, 20000 do garbage[i] = { i } end garbage = nil");
    const int before = state->MemoryKB();
    state->FullGC();
    EXPECT_LT(state->MemoryKB(), before);
    state->GCStep();
}

}  // namespace
}  // namespace luab::test
