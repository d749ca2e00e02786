/*
 * Checks how a script function paired with an optional table is stored, compared and called,
 * through a callback list and through message callbacks in an event set. The fixture starts a Lua
 * state whose recorder functions append text to the global `calls`. Tests fetch functions and
 * tables by global name, fire them from C++ and compare the joined text, so the expected strings
 * show both the order of calls and the arguments. Reference ownership is checked by counting the
 * live references of the state.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "framework/CommonEventSet.h"
#include "framework/CommonLuaCallFun.h"
#include "platform/lua/AnyObject.h"
#include "platform/lua/State.h"
#include "script/LuaCallBackList.h"

namespace scripttest {
namespace {

using FrameWork::CommonLuaCallFun;
using FrameWork::LuaCallBack;
using FrameWork::LuaCallBackList;

// Scripts that log every call as "name(a,b,...)" into `calls`.
class CallBackTest : public ::testing::Test {
protected:
    // The recorder walks its arguments with select("#", ...), which counts nils too, so a call
    // with one nil is logged as "f(nil)" and not as "f()". Tables are shown by their `name` field,
    // which is how t1 and t2 can be told apart in the log.
    CallBackTest() {
        state.DoString(R"lua(
            calls = {}
            local function show(v)
                if v == nil then return "nil" end
                if type(v) == "table" then return v.name or "table" end
                return tostring(v)
            end
            function recorder(name)
                return function(...)
                    local parts = {}
                    for i = 1, select("#", ...) do parts[#parts + 1] = show(select(i, ...)) end
                    calls[#calls + 1] = name .. "(" .. table.concat(parts, ",") .. ")"
                end
            end
            f = recorder("f")
            g = recorder("g")
            t1 = { name = "t1" }
            t2 = { name = "t2" }
            function fail() error("listener failed") end
        )lua");
    }
    luab::Ref Fn(const std::string& name) { return state.GetFunction(name); }
    luab::Ref Table(const std::string& name) { return state.GetTable(name); }
    std::string Calls() { return state.DoString("return table.concat(calls, ' ')").at(0).AsString(); }
    // The recorders look up the global `calls` when they run, so functions fetched earlier write
    // into the new table.
    void ClearCalls() { state.DoString("calls = {}"); }

    // Handles local to a test body are destroyed before the fixture, so the state outlives them.
    luab::State state;
};

TEST_F(CallBackTest, ListKeepsOneEntryPerFunctionAndTablePair) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> add;  // function, table ("" none)
        // An empty function name means that nothing is removed in this case.
        std::pair<const char*, const char*> remove;
        size_t count;
        const char* calls;
    };
    const Case cases[] = {
        {"same pair twice", {{"f", "t1"}, {"f", "t1"}}, {"", ""}, 1, "f(t1)"},
        {"one function, two tables", {{"f", "t1"}, {"f", "t2"}}, {"", ""}, 2, "f(t1) f(t2)"},
        {"no table twice", {{"f", ""}, {"f", ""}}, {"", ""}, 1, "f(nil)"},
        {"remove with another table", {{"f", "t1"}}, {"f", "t2"}, 1, "f(t1)"},
        {"remove the pair", {{"f", "t1"}, {"g", "t1"}}, {"f", "t1"}, 1, "g(t1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one state, so the log of the previous case has to go first.
        ClearCalls();
        LuaCallBackList list;
        // Adding and removing fetch their references separately. The expected counts therefore
        // need two fetches of the same name to compare equal.
        auto make = [&](const char* fn, const char* table) {
            return LuaCallBack(Fn(fn), *table ? Table(table) : luab::Ref());
        };
        for (const auto& [fn, table] : c.add) list.AddCallBack(make(fn, table));
        if (*c.remove.first) list.RemoveCallBack(make(c.remove.first, c.remove.second));
        EXPECT_EQ(list.Count(), c.count);
        list.CallAll();
        EXPECT_EQ(Calls(), c.calls);
    }
}

TEST_F(CallBackTest, ListCallsPassTheTableFirstAndNilWithoutOne) {
    LuaCallBackList list;
    list.AddCallBack(LuaCallBack(Fn("f"), luab::Ref()));
    list.AddCallBack(LuaCallBack(Fn("g"), Table("t2")));
    list.AddCallBack(LuaCallBack(luab::Ref(), Table("t1")));  // no function: never called
    list.CallAllWithParam(0.5);
    EXPECT_EQ(Calls(), "f(nil,0.5) g(t2,0.5)");
    ClearCalls();
    list.CallAll();
    EXPECT_EQ(Calls(), "f(nil) g(t2)");

    // A released reference equals a missing one.
    luab::Ref released = Table("t1");
    released.Release();
    EXPECT_TRUE(LuaCallBack(Fn("f"), released).Equals(LuaCallBack(Fn("f"), luab::Ref())));
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
}

// The failing listener is added first, so the empty log shows that its error ends the run before f
// is reached.
TEST_F(CallBackTest, AListenerErrorReachesTheCaller) {
    LuaCallBackList list;
    list.AddCallBack(LuaCallBack(Fn("fail"), luab::Ref()));
    list.AddCallBack(LuaCallBack(Fn("f"), luab::Ref()));
    EXPECT_THROW(list.CallAll(), luab::ScriptError);
    EXPECT_EQ(Calls(), "");
}

// Without a table the value is the first argument, as in "f(v)", whereas the callback list passes
// nil in the place of the table.
TEST_F(CallBackTest, MessageCallbackCallsWithTheTableWhenThereIsOne) {
    FrameWork::CommonEventSet set;
    auto plain = std::make_shared<CommonLuaCallFun>(Fn("f"));
    auto method = std::make_shared<CommonLuaCallFun>(Fn("g"), Table("t1"));
    set.RegisterMsg("M", plain);
    set.RegisterMsg("M", method);
    set.FireMsg("M", std::string("v"));
    EXPECT_EQ(Calls(), "g(t1,v) f(v)");  // last registered first

    ClearCalls();
    // Both callbacks stay registered. One loses its table and is called with the value alone; the
    // other loses its function and is skipped, which leaves "g(3)".
    method->Target.Release();
    plain->LuaFun.Release();
    set.FireMsg("M", 3);
    EXPECT_EQ(Calls(), "g(3)");
}

TEST_F(CallBackTest, MessageValuesReachTheScriptsAsTheirOwnValues) {
    struct Case {
        const char* name;
        std::any value;
        const char* shown;
    };
    // The type held by std::any selects the conversion, hence a row per type. The vector has no
    // script form and arrives as nil, just like an empty value.
    const Case cases[] = {{"none", std::any(), "nil"},
                          {"bool", true, "true"},
                          {"int", 7, "7"},
                          {"long long", 8LL, "8"},
                          {"float", 0.5f, "0.5"},
                          {"double", 2.25, "2.25"},
                          {"text", std::string("hi"), "hi"},
                          {"c text", static_cast<const char*>("c"), "c"},
                          {"native type scripts cannot see", std::vector<int>{1}, "nil"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearCalls();
        CommonLuaCallFun(Fn("f")).Invoke(c.value);
        EXPECT_EQ(Calls(), std::string("f(") + c.shown + ")");
    }
    ClearCalls();
    // A reference used as the value reaches the script as the table itself, so the recorder can
    // read its name.
    CommonLuaCallFun(Fn("f")).Invoke(Table("t2"));
    EXPECT_EQ(Calls(), "f(t2)");

    // Script values come back unwrapped for native callbacks.
    EXPECT_FALSE(CommonLuaCallFun::FromScriptValue(luab::Value()).has_value());
    // std::any_cast demands the exact stored type, so this also fixes that text comes back as
    // std::string and not as a character pointer.
    EXPECT_EQ(std::any_cast<std::string>(CommonLuaCallFun::FromScriptValue(luab::Value("x"))), "x");
    EXPECT_EQ(std::any_cast<double>(CommonLuaCallFun::FromScriptValue(luab::Value(1.5))), 1.5);
    EXPECT_TRUE(std::any_cast<bool>(CommonLuaCallFun::FromScriptValue(luab::Value(true))));
}

TEST_F(CallBackTest, AMessageCallbackNeverReleasesWhatItWasGiven) {
    // Taken before this test holds a handle, so a reference left behind by the inner block would
    // raise the final count.
    const int before = state.LiveRefCount();
    {
        auto cb = std::make_shared<CommonLuaCallFun>(Fn("f"), Table("t1"));
        luab::Ref keep = cb->LuaFun;
        cb->Invoke(1);
        // Destroying the callback must leave `keep`, a copy of its function reference, usable.
        cb.reset();
        EXPECT_TRUE(keep.IsPresent());  // its creator still holds it
    }
    EXPECT_EQ(state.LiveRefCount(), before);
}

}  // namespace
}  // namespace scripttest
