// TriggerEventLua2D from real scripts: 2D contacts between two objects that
// carry it reach each side's Lua function with the other side's numbers,
// again when those change, never while reporting is off, and not at all
// once the VM has closed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GestureFixture.h"
#include "platform/host/Contacts2D.h"
#include "platform/lua/StackDelegate.h"

namespace storytest {
namespace {

using Lumara::TriggerEventLua2D;

// Two host objects, A and B, each carry the component, and SetUp gives both their numbers, a named
// table and the same Lua handler. Tests start and stop contacts through C(), let frames pass with
// Steps, and compare Log() with the expected calls. An entry such as "A 3 4 5" is the receiving
// table's name followed by the other side's type, index and flag. Reading Log() also empties it,
// so each comparison covers just what was heard since the previous read.
class TriggerEventLua2DTest : public GestureFixture {
protected:
    void SetUp() override {
        GestureFixture::SetUp();
        a = Host().CreateObject("A");
        b = Host().CreateObject("B");
        triggerA = std::static_pointer_cast<TriggerEventLua2D>(a->AddComponent("TriggerEventLua2D"));
        triggerB = std::static_pointer_cast<TriggerEventLua2D>(b->AddComponent("TriggerEventLua2D"));
        // In Lua the globals A and B are the components, while `a` and `b` are the objects holding
        // them, as in the C++ members.
        Run(R"(
            function Setup(a, b)
                A = a:GetComponent("TriggerEventLua2D")
                B = b:GetComponent("TriggerEventLua2D")
                A.type, A.index, A.flag = 1, 2, 0
                B.type, B.index, B.flag = 3, 4, 5
                A.luaTable, B.luaTable = { name = "A" }, { name = "B" }
                A.luaTriggerEnterFunction = Gestures.contact
                B.luaTriggerEnterFunction = Gestures.contact
            end
        )");
        luab::LuaDelegate<void(host::ObjectPtr, host::ObjectPtr)>(lua->GetLuaFun("Setup"))(a, b);
    }
    host::Contacts2D& C() { return Host().Contacts(); }
    // One fixed step (0.02 s) per frame.
    void Steps(int n) { driver->PumpFrames(n, 0.02); }

    host::ObjectPtr a, b;
    std::shared_ptr<TriggerEventLua2D> triggerA, triggerB;
};

TEST_F(TriggerEventLua2DTest, EachSideHearsTheOtherSidesNumbersOnBeginAndWhenTheyChange) {
    ASSERT_EQ(1, Eval("A.type").AsInteger());
    EXPECT_EQ("A 3 4 5 false",
              Eval("A.luaTable.name .. ' ' .. B.type .. ' ' .. B.index .. ' ' .. B.flag .. ' ' .. "
                   "tostring(A.disableTrigger)")
                  .AsString());
    // pcall's second result is either the value read or the error message; whichever comes back,
    // Lua must not get the contact list as a table.
    EXPECT_NE("table", Eval("type((select(2, pcall(function() return A._collsions end))))").AsString());

    struct Step {
        const char* what;
        std::function<void()> act;
        const char* heard;
    };
    // The steps share one contact and build on each other, so they can't be reordered. The texts
    // "a second begin for the same pair" and "end" also select extra checks in the loop below and
    // must match there.
    const std::vector<Step> steps = {
        {"begin", [&] { C().Begin(*a, *b); }, "A 3 4 5, B 1 2 0"},
        {"a second begin for the same pair", [&] { triggerA->OnTriggerEnter2D(*b); }, ""},
        {"persisting, B's flag now 1",
         [&] {
             // B's numbers changed, so A is told again; A's did not, so B hears nothing.
             Run("B.flag = 1");
             Steps(1);
         },
         "A 3 4 1"},
        {"persisting, nothing changed", [&] { Steps(3); }, ""},
        {"end", [&] { C().End(*a, *b); }, ""},
        {"begin while A's reporting is off",
         [&] {
             Run("A.disableTrigger = true");
             C().Begin(*a, *b);
         },
         "B 1 2 0"},
        {"switched on again, still touching, B changing",
         [&] {
             // A missed the begin while it was off, and a change during the same contact does not
             // make up for it. A hears B again at the next begin.
             Run("A.disableTrigger = false B.index = 7");
             Steps(2);
         },
         ""},
        {"separated and touching again",
         [&] {
             // The pair is passed the other way round, and the first object named is told first: B
             // before A.
             C().End(*a, *b);
             C().Begin(*b, *a);
         },
         "B 1 2 0, A 3 7 1"},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(step.heard, Log()) << step.what;
        if (std::string(step.what) == "a second begin for the same pair") {
            EXPECT_TRUE(logs.Contains(std::to_string(b->GetInstanceID())))
                << "the log names the other object";
        }
        if (std::string(step.what) == "end") {
            EXPECT_TRUE(triggerA->_collsions.empty() && triggerB->_collsions.empty());
        }
    }
}

TEST_F(TriggerEventLua2DTest, ContactsWithoutTheComponentOrWithoutAFunctionCallNothing) {
    auto plain = Host().CreateObject("Plain");
    // The contact itself must succeed, or the silence checked below would prove nothing.
    ASSERT_TRUE(C().Begin(*a, *plain));
    Steps(2);
    C().End(*a, *plain);
    EXPECT_EQ("", Log());
    EXPECT_TRUE(triggerA->_collsions.empty());

    Run("A.luaTriggerEnterFunction = nil");
    C().Begin(*a, *b);
    EXPECT_EQ("B 1 2 0", Log());
    // Without a function the contact is not even recorded on A's side, while B is still told.
    EXPECT_TRUE(triggerA->_collsions.empty());
    EXPECT_TRUE(Eval("A.luaTriggerEnterFunction == nil").AsBool());
}

TEST_F(TriggerEventLua2DTest, AFailingFunctionIsLoggedAndTheContactGoesOn) {
    Run("A.luaTriggerEnterFunction = function() error('contact fails') end");
    C().Begin(*a, *b);
    EXPECT_EQ("B 1 2 0", Log());
    EXPECT_TRUE(logs.Contains("contact fails"));
    // A function that fails still leaves the contact recorded, unlike a missing one.
    EXPECT_EQ(1u, triggerA->_collsions.size());
}

TEST_F(TriggerEventLua2DTest, TheVmsCloseDropsTheTableAndFunctionAndNothingReachesItAfterARestart) {
    C().Begin(*a, *b);
    // Drops the entries of the first begin, so that the last check sees only calls made after the
    // close.
    Log();
    lua->Close();
    EXPECT_FALSE(triggerA->luaTable.IsPresent() || triggerA->luaTriggerEnterFunction.IsPresent());
    EXPECT_FALSE(triggerB->luaTable.IsPresent() || triggerB->luaTriggerEnterFunction.IsPresent());
    lua->StartLuaVM();
    lua->DoFile("Main.lua");
    // The objects outlive the VM and are still touching, so a changed flag would be reported to A
    // if its function were still held.
    triggerB->flag = 9;
    Steps(2);
    C().End(*a, *b);
    C().Begin(*a, *b);
    EXPECT_EQ("", Log());
    EXPECT_EQ(0u, bridgeLog.Count("Failed to call a Lua callback"));
}

}  // namespace
}  // namespace storytest
