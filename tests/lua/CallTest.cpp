/*
 * Calls Lua functions from native code and checks what comes back in each outcome. Scripts define
 * functions with Run; the tests reach them by a dotted path through CallFunction or on a table
 * through CallMethod. A function that cannot be found gives an empty result, whereas one that
 * raises throws a ScriptError and is also reported to the fixture's errors list.
 */
#include <gtest/gtest.h>

#include "LuaTestSupport.h"
#include "platform/lua/ValueArray.h"

namespace luab::test {
namespace {

using CallTest = StateFixture;

TEST_F(CallTest, LuaErrorReachesTheNativeCallerWithItsTraceback) {
    Run(R"(
        local function inner() error("boom from inner") end
        function outer() inner() end
    )");
    try {
        state->CallFunction("outer");
        FAIL() << "the script error must reach the caller";
    } catch (const ScriptError& e) {
        EXPECT_NE(e.Message().find("boom from inner"), std::string::npos) << e.Message();
        EXPECT_NE(e.Traceback().find("stack traceback:"), std::string::npos);
        EXPECT_NE(e.Traceback().find("inner"), std::string::npos) << e.Traceback();
        EXPECT_NE(e.Traceback().find("(native):3"), std::string::npos)
            << e.Traceback();  // the caller of inner
    }
    ASSERT_EQ(errors.size(), 1u);  // and the error hook heard of it once
    EXPECT_NE(errors[0].find("boom from inner"), std::string::npos);
    // The throwing path must leave the Lua stack as balanced as a normal return.
    EXPECT_EQ(state->GetTop(), 0);
}

TEST_F(CallTest, NonStringErrorObjectsAreDescribed) {
    // Lua lets any value be raised. A plain table has no text of its own, so the report names its
    // type instead.
    Run("function raise_table() error({code = 1}) end");
    EXPECT_THROW(state->CallFunction("raise_table"), ScriptError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("error object is a table value"), std::string::npos) << errors[0];
}

TEST_F(CallTest, CallFunctionByPath) {
    Run(R"(
        GameApp = { Sum = function(a, b) return a + b, "two" end, Nothing = function() end }
    )");
    auto sum = state->CallFunction("GameApp.Sum", {2, 3.5});
    ASSERT_TRUE(sum);
    ASSERT_EQ(sum->size(), 2u);
    EXPECT_DOUBLE_EQ(sum->at(0).AsNumber(), 5.5);
    EXPECT_EQ(sum->at(1).AsString(), "two");
    auto nothing = state->CallFunction("GameApp.Nothing");
    // An engaged but empty list means the function ran and returned nothing; the paths below that
    // lead to no function give no list at all.
    ASSERT_TRUE(nothing);
    EXPECT_TRUE(nothing->empty());
    EXPECT_FALSE(state->CallFunction("GameApp.Missing"));
    EXPECT_FALSE(state->CallFunction("Nowhere.At.All"));
    EXPECT_FALSE(state->CallFunction("GameApp.Sum.x"));  // a path through a function
    EXPECT_EQ(state->LiveRefCount(), 0);                 // the function reference was released
}

TEST_F(CallTest, EmptyElementsAreNilAndArraysArePassedByReference) {
    Run(R"(
        function count(...) return select('#', ...), type(select(2, ...)) end
        function fill(arr) arr[1] = "filled"; arr[2] = 42; return #arr end
    )");
    auto counted = state->CallFunction("count", {1, Value(), 3});
    // The nil in the middle keeps its place: select('#') counts three arguments, not one.
    EXPECT_EQ(counted->at(0).AsInteger(), 3);
    EXPECT_EQ(counted->at(1).AsString(), "nil");

    // The script writes into this same array, so its changes are visible here afterwards. Lua's
    // index 1 is element 0 on the native side.
    auto array = std::make_shared<ValueArray>(2);
    auto filled = state->CallFunction("fill", {array});
    EXPECT_EQ(filled->at(0).AsInteger(), 2);
    EXPECT_EQ((*array)[0].AsString(), "filled");
    EXPECT_EQ((*array)[1].AsInteger(), 42);
    EXPECT_THROW(state->DoString("local a = ... a[3] = 1"), ScriptError);
}

TEST_F(CallTest, InstanceFunctionsAreFoundThroughMetatables) {
    // Awake exists only in Base and is found through __index, while the call passes the instance
    // as self. That is why woke ends up on the instance.
    Run(R"(
        Base = {} Base.__index = Base
        function Base:Awake(x) self.woke = x return "awake" end
        instance = setmetatable({}, Base)
    )");
    Ref instance = state->GetTable("instance");
    auto awake = instance.CallMethod("Awake", {7});
    ASSERT_TRUE(awake);
    EXPECT_EQ(awake->at(0).AsString(), "awake");
    EXPECT_EQ(Eval("instance.woke").AsInteger(), 7);
    EXPECT_FALSE(instance.CallMethod("OnShow"));  // not a function: skipped, no report
    EXPECT_TRUE(errors.empty());
}

TEST_F(CallTest, RequireAndModulesLoadedByNatives) {
    EXPECT_THROW(state->Require("Game.Missing"), ScriptError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no source loader is installed"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace luab::test
