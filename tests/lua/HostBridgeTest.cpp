/*
 * Drives a Lua state from a host that the tests step by hand, checking frame events, routine waits
 * and the lifetime of host objects. The fixture puts a looper on one host object, binds it to the
 * state and hangs the script waits on that same component. Each step of the host then reaches Lua
 * through it, and destroying the object ends its routines. Scripts log into globals, which the
 * tests read between steps.
 */
#include <memory>

#include <gtest/gtest.h>

#include "LuaTestSupport.h"
#include "platform/host/Host.h"
#include "platform/lua/Looper.h"
#include "platform/lua/Module.h"
#include "platform/lua/ScriptWaits.h"

namespace luab::test {
namespace {

// A waiter scripts can make and finish.
class Gate : public host::Waiter, public std::enable_shared_from_this<Gate> {
public:
    // A routine waiting on the gate stays suspended until a script or the native side sets open.
    bool KeepWaiting() override { return !open; }
    bool open = false;
};

// A started state whose looper and waits live on one host object.
struct HostBridgeTest : StateFixture {
    HostBridgeTest() {
        state->Start();
        object = host.CreateObject("LuaManager");
        looper = object->AddComponent<Looper>();
        looper->Bind(*state);
        // Routines are tied to the looper component, so they end when its host object is
        // destroyed.
        ScriptWaits::Bind(*state, looper);
        Module engine(*state, "Engine");
        engine.Class<host::SceneObject>("GameObject").Property("name", [](const host::SceneObject& o) {
            return o.Name();
        });
        engine.Class<Gate, host::Waiter>("Gate").Constructor<>().Property("open", &Gate::open);
        engine.StaticClass("Helper").StaticMethod("CheckIsNull", [](AnyObject o) { return o.IsNull(); });
    }
    void Frames(int n, double dt = 0.25) {
        // The default of 0.25 s is exact in binary, so eight frames make exactly 2.0 s with no
        // rounding at the boundary.
        for (int i = 0; i < n; ++i) host.Step(dt);
    }

    host::Host host;
    host::ObjectPtr object;
    std::shared_ptr<Looper> looper;
};

TEST_F(HostBridgeTest, LooperRaisesTheFrameEventsEachFrame) {
    Run(R"(
        updates, lates, fixed, order = 0, 0, 0, {}
        UpdateEvent:Add(function(dt) updates = updates + 1; order[#order + 1] = "u" .. dt end)
        LateUpdateEvent:Add(function() lates = lates + 1; order[#order + 1] = "l" end)
        FixedUpdateEvent:Add(function(dt) fixed = fixed + 1; fixedDt = dt end)
    )");
    Frames(1);  // the looper starts before its first update
    Frames(3);
    EXPECT_EQ(Eval("updates").AsInteger(), Eval("lates").AsInteger());
    EXPECT_GE(Eval("updates").AsInteger(), 3);
    // The last frame appends its update entry and then its late one, which shows both the order of
    // the events and the frame time passed to the script.
    EXPECT_EQ(Eval("order[#order - 1]").AsString(), "u0.25");
    EXPECT_EQ(Eval("order[#order]").AsString(), "l");
    EXPECT_GT(Eval("fixed").AsInteger(), 0);
    EXPECT_DOUBLE_EQ(Eval("fixedDt").AsNumber(), host.Time().fixedDeltaTime);

    // Once the references are released, further frames must not reach the script, so the count
    // stays where it is.
    const auto before = Eval("updates").AsInteger();
    looper->ReleaseRefs();
    EXPECT_FALSE(looper->Bound());
    Frames(2);
    EXPECT_EQ(Eval("updates").AsInteger(), before);
    EXPECT_TRUE(errors.empty());
}

TEST_F(HostBridgeTest, AWaitOfTwoSecondsResumesAfterTwoSecondsOfHostTime) {
    Run(R"(
        log = {}
        Routine.Start(function(tag)
          log[#log + 1] = tag .. " start"
          Routine.WaitSeconds(2)
          log[#log + 1] = "resumed"
        end, "r1")
    )");
    EXPECT_EQ(Eval("log[1]").AsString(), "r1 start");  // the first step runs at once
    Frames(7);                                         // 1.75 s
    EXPECT_EQ(Eval("#log").AsInteger(), 1);
    Frames(1);  // 2.0 s
    EXPECT_EQ(Eval("#log").AsInteger(), 2);
    EXPECT_EQ(Eval("log[2]").AsString(), "resumed");
}

TEST_F(HostBridgeTest, FixedStepEndOfFrameAndHostWaiters) {
    Run(R"(
        steps = {}
        gate = Engine.Gate.New()
        Routine.Start(function()
          Routine.WaitFixedStep()   steps[#steps + 1] = "fixed"
          Routine.WaitEndOfFrame()  steps[#steps + 1] = "end"
          coroutine.yield()         steps[#steps + 1] = "next"
          Routine.WaitFor(gate)     steps[#steps + 1] = "gate"
        end)
    )");
    Frames(1);
    // The fixed step and the end of the frame both fall within one host step, so a single frame
    // completes the first two waits.
    EXPECT_EQ(Eval("steps[1]").AsString(), "fixed");
    EXPECT_EQ(Eval("steps[2]").AsString(), "end");
    // The plain yield ends on the next frame and logs "next"; the remaining frames show that the
    // closed gate holds the routine at three entries.
    Frames(3);
    EXPECT_EQ(Eval("#steps").AsInteger(), 3);
    Run("gate.open = true");
    Frames(1);
    EXPECT_EQ(Eval("steps[4]").AsString(), "gate");
}

TEST_F(HostBridgeTest, RoutinesStopAndDieWithTheirComponent) {
    Run(R"(
        ticks = 0
        forever = Routine.Start(function() while true do ticks = ticks + 1 coroutine.yield() end end)
        stopped = Routine.Start(function() while true do coroutine.yield() stoppedTicks = (stoppedTicks or 0) + 1 end end)
        Routine.Stop(stopped)
    )");
    Frames(2);
    // One tick comes from the start itself, which runs up to the first yield, and one from each of
    // the two frames.
    EXPECT_EQ(Eval("ticks").AsInteger(), 3);
    // This routine yields before it counts and is stopped while suspended there, so its counter is
    // never created.
    EXPECT_TRUE(Eval("stoppedTicks == nil").AsBool());
    const int live = state->LiveRefCount();
    host.DestroyImmediate(object.get());
    Frames(2);
    EXPECT_EQ(Eval("ticks").AsInteger(), 3);
    EXPECT_LT(state->LiveRefCount(), live);  // the routine's hold on its coroutine went with it
    // With the component gone there is nothing left to run a routine, so starting one is an error.
    EXPECT_THROW(Run("Routine.Start(function() end)"), ScriptError);
}

TEST_F(HostBridgeTest, AnErrorInsideARoutineIsReportedWithItsTraceback) {
    Run(R"(
        Routine.Start(function()
          Routine.WaitSeconds(0.25)
          error("routine broke")
        end)
    )");
    // The first frame covers the 0.25 s wait. The error reaches the hook rather than escaping from
    // the step, so the test can go on.
    Frames(2);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("routine broke"), std::string::npos);
    EXPECT_NE(errors[0].find("stack traceback"), std::string::npos);
    EXPECT_THROW(Run("Routine.WaitSeconds(1)"), ScriptError);  // outside a routine
}

TEST_F(HostBridgeTest, ADestroyedHostObjectReadsAsNil) {
    // This pointer keeps the C++ object in memory after it is destroyed, so the test sees the
    // destroyed state rather than freed memory.
    auto other = host.CreateObject("Other");
    Run("function keep(o) kept = o return o end");
    auto back = state->CallFunction("keep", {Value::Object(other)});
    ASSERT_TRUE(back);
    EXPECT_EQ(back->at(0).As<host::SceneObject>(), other);
    EXPECT_EQ(Eval("kept.name").AsString(), "Other");
    EXPECT_FALSE(Eval("Engine.Helper.CheckIsNull(kept)").AsBool());
    host.DestroyImmediate(other.get());
    EXPECT_TRUE(Eval("Engine.Helper.CheckIsNull(kept)").AsBool());
    EXPECT_TRUE(Eval("Engine.Helper.CheckIsNull(nil)").AsBool());
    // select(2, ...) drops the status returned by pcall and keeps only the error message.
    auto out = Run("return select(2, pcall(function() return kept.name end))");
    EXPECT_NE(out.at(0).AsString().find("attempt to use a destroyed GameObject"), std::string::npos)
        << out.at(0).AsString();
    // Handed to Lua again, and back: nil both ways.
    auto again = state->CallFunction("keep", {Value::Object(other)});
    EXPECT_TRUE(again->at(0).IsNil());
    EXPECT_TRUE(Eval("kept == nil").AsBool());
}

}  // namespace
}  // namespace luab::test
