/*
 * Checks how script functions and native std::function properties turn into each other. The
 * fixture exposes one shared button through UI.Button.Main(), so a script stores a callback on the
 * same object that the native side then clicks, and the tests read the outcome from Lua globals.
 * Other cases cover errors, a disposed state, named callback types and arguments that cannot be
 * pushed.
 */
#include <functional>

#include <gtest/gtest.h>

#include "LuaTestSupport.h"
#include "platform/lua/DelegateFactory.h"

namespace luab::test {
namespace {

struct Button : std::enable_shared_from_this<Button> {
    std::function<void(int)> onClick;
    std::function<std::string(const std::string&)> format;
    void Click(int times) {
        // Calling an empty std::function throws std::bad_function_call, so a click without a
        // handler has to do nothing.
        if (onClick) onClick(times);
    }
};

struct DelegateTest : StateFixture {
    DelegateTest() {
        button = std::make_shared<Button>();
        Module(*state, "UI")
            .Class<Button>("Button")
            .Property("onClick", &Button::onClick)
            .Property("format", &Button::format)
            .Method("Click", &Button::Click)
            .StaticMethod("Main", [this] { return button; });
    }
    std::shared_ptr<Button> button;
};

TEST_F(DelegateTest, LuaFunctionBecomesACallbackAndComesBackAsItself) {
    Run(R"(
        clicks = 0
        handler = function(n) clicks = clicks + n end
        local b = UI.Button.Main()
        b.onClick = handler
        b:Click(2)
    )");
    EXPECT_EQ(Eval("clicks").AsInteger(), 2);
    button->Click(3);  // native side calls the stored Lua function
    // The script's click added 2 and the native one adds 3, both through the same stored handler.
    EXPECT_EQ(Eval("clicks").AsInteger(), 5);
    // rawequal bypasses metamethods, so reading the property must give back the original function,
    // not a wrapper around it.
    EXPECT_TRUE(Eval("rawequal(UI.Button.Main().onClick, handler)").AsBool());
    Run("UI.Button.Main().format = function(s) return '<' .. s .. '>' end");
    EXPECT_EQ(button->format("x"), "<x>");
}

TEST_F(DelegateTest, NativeCallbackIsCallableFromLuaAndStaysNative) {
    int calls = 0;
    button->onClick = [&calls](int n) { calls += n; };
    Run("native = UI.Button.Main().onClick native(4)");
    EXPECT_EQ(calls, 4);
    Run("UI.Button.Main().onClick = native");
    button->Click(1);
    EXPECT_EQ(calls, 5);
    // target() is null unless the stored callable has exactly that type: the round trip through
    // Lua has unwrapped the native lambda.
    EXPECT_EQ(button->onClick.target<LuaDelegate<void(int)>>(), nullptr);  // not wrapped twice
}

TEST_F(DelegateTest, ErrorInsideACallbackSurfacesAtTheNativeCaller) {
    Run("UI.Button.Main().onClick = function() error('callback broke') end");
    try {
        button->Click(1);
        // Reached only if the click returns normally, which would mean the script error was
        // swallowed.
        FAIL();
    } catch (const ScriptError& e) {
        EXPECT_NE(e.Message().find("callback broke"), std::string::npos);
        EXPECT_FALSE(e.Traceback().empty());
    }
    // The error hook also hears the error, once, even though it is thrown to the caller.
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(state->GetTop(), 0);
}

TEST_F(DelegateTest, CallbackOfAClosedStateIsSkipped) {
    Run("UI.Button.Main().onClick = function() end");
    state->Dispose();
    // The property still holds the Lua delegate here; with its state gone the call returns
    // quietly.
    EXPECT_NO_THROW(button->Click(1));
    EXPECT_EQ(button->format, nullptr);
}

TEST_F(DelegateTest, FactoryMakesNamedCallbackTypes) {
    DelegateFactory factory;
    factory.Add<void(int)>("UI.Button.ClickDelegate");
    factory.Init(*state);
    Run(R"(
        hits = 0
        d = UI.Button.ClickDelegate(function(n) hits = hits + n end)
        UI.Button.Main().onClick = d
    )");
    button->Click(6);
    EXPECT_EQ(Eval("hits").AsInteger(), 6);
    EXPECT_THROW(Run("UI.Button.ClickDelegate(nil)"), ScriptError);
    EXPECT_EQ(factory.Names(), std::vector<std::string>{"UI.Button.ClickDelegate"});
}

// Several subsystems name callback types of the same shape (void()); every
// name must make a working delegate, whichever was installed first.
TEST_F(DelegateTest, TwoNamesOfOneSignatureBothMakeDelegates) {
    DelegateFactory factory;
    factory.Add<void(int)>("UI.Button.ClickDelegate").Add<void(int)>("UI.Button.TapDelegate");
    factory.Init(*state);
    Run(R"(
        hits = 0
        UI.Button.Main().onClick = UI.Button.TapDelegate(function(n) hits = hits + 10 * n end)
    )");
    button->Click(1);
    Run("UI.Button.Main().onClick = UI.Button.ClickDelegate(function(n) hits = hits + n end)");
    button->Click(2);
    // The factor of 10 tells the two handlers apart: 10 * 1 from TapDelegate plus 2 from
    // ClickDelegate is 12.
    EXPECT_EQ(Eval("hits").AsInteger(), 12);
}

// An object the native side holds by value cannot be lent to Lua; the
// failed argument must leave the stack as the call found it.
TEST_F(DelegateTest, AnArgumentThatCannotBePushedLeavesTheStackAsItWas) {
    struct Loose : std::enable_shared_from_this<Loose> {};
    Module(*state, "UI").Class<Loose>("Loose");
    Run("seen = 0 function take(x) seen = seen + 1 end");
    lua_State* L = state->L();
    lua_getglobal(L, "take");
    auto take = Stack<std::function<void(Loose&)>>::Check(L, -1);
    lua_pop(L, 1);
    Loose onTheStack;
    // Repeated so that a slot left behind by each failure would add up in the stack check below.
    for (int i = 0; i < 3; ++i) EXPECT_THROW(take(onTheStack), std::logic_error);
    EXPECT_EQ(state->GetTop(), 0);
    EXPECT_EQ(Eval("seen").AsInteger(), 0);
}

}  // namespace
}  // namespace luab::test
