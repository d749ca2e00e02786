// The story event runner over a real VM and real Lua bundles: event steps,
// next ids and overrides, action making, skips, the registry, bad script
// data, and that no Lua reference outlives what it served.
#include <iostream>
#include <memory>
#include <string>

#include "EventSystemFixture.h"
#include "framework/CommonCShaperCallFun.h"
#include "script/LuaManager.h"
#include "story/ActionRegisterMap.h"
#include "story/LuaAction.h"

namespace storytest {
namespace {

using Lumara::ActionRegisterMap;
using Lumara::EventSystemManager;
using Lumara::RunState;

// Gives each test the standard map, a live runner and counters fed by the runner's two callbacks.
class EventSystemTest : public EventSystemFixture {
protected:
    // The callbacks go on last because MakeRunner creates the runner they belong to. They capture
    // the fixture, which outlives the runner destroyed in TearDown.
    void SetUp() override {
        EventSystemFixture::SetUp();
        StartVM();
        MakeRunner();
        runner->OnEventSystemFinish = [this] { ++finished; };
        runner->OnSkipFinish = [this] { ++skipFinished; };
    }
    int Refs() { return State().LiveRefCount(); }
    // Reads the action map, which the runner keeps, so reference counts
    // taken afterwards see only what the events hold.
    void ReadMap() {
        // A run starts at event 0. Events is still empty when this is called, so the map is read
        // but no event comes of it.
        runner->BeginSystem(1, 1, 1);
        ASSERT_EQ(nullptr, runner->CurrentEvent());
    }

    int finished = 0;
    int skipFinished = 0;
};

// Each frame goes through the actions in order and stops at the first one still running. Action
// 101 returns 2 from its first step on, yet it is stepped again in every frame until 102 returns 2
// on its third step. Both then end in that same frame, and the next id 0 finishes the run.
TEST_F(EventSystemTest, AnEventStepsItsActionsTogetherAndEndsWhenAllAreDone) {
    ReadMap();
    Run(R"(
        Events[0] = { next = 0, actions = { 101, 102 } }
        Actions[101] = { type = "1", args = { "1" } }
        Actions[102] = { type = "1", args = { "3" } }
    )");
    const int refs = Refs();
    runner->BeginSystem(1, 1, 1);
    // Actions are made and initialised inside BeginSystem, so clearing here drops their "init"
    // notes and leaves only what the frames cause.
    ClearLog();
    Frames(3);
    EXPECT_EQ(
        "begin 101, begin 102, step 101, step 102, step 101, step 102, step 101, step 102, end 101 true, "
        "end 102 true",
        Log());
    EXPECT_EQ(1, finished);
    EXPECT_EQ(nullptr, runner->CurrentEvent());
    // The finished event has given back every reference it took, so the count is the one from
    // before it began.
    EXPECT_EQ(refs, Refs());

    // A first action that keeps running holds the second back.
    Run(R"(
        Events[0] = { next = 0, actions = { 103, 104 } }
        Actions[103] = { type = "1", args = { "-1" } }
        Actions[104] = { type = "1", args = { "1" } }
    )");
    // With "-1" the frames >= 0 test in DialogAction fails, so 103 returns 1 for ever. Action 104
    // has begun but never gets a step, even though one step would finish it.
    runner->BeginSystem(1, 1, 1);
    ClearLog();
    Frames(4);
    EXPECT_EQ("begin 103, begin 104, step 103, step 103, step 103, step 103", Log());
    EXPECT_EQ(1, finished);  // no new callback: nothing more is called
}

// The route is 0, 7, 2, 3. Action 110 overrides the next id 1 with 7, the override -1 of 170
// leaves the next id 2 in force, 120 returns false from OnBegin and its event passes on to 3, and
// the next id 0 there ends the run.
TEST_F(EventSystemTest, NextIdsOverridesAndAFailedBegin) {
    Run(R"(
        Events[0] = { next = 1, actions = { 110 } }
        Actions[110] = { type = "1", args = { "1", "7" } }
        Events[1] = { next = 0, actions = { 111 } }
        Actions[111] = { type = "1", args = { "1" } }
        Events[7] = { next = 2, actions = { 170 } }
        Actions[170] = { type = "1", args = { "1", "-1" } }
        Events[2] = { next = 3, actions = { 120 } }
        Actions[120] = { type = "1", args = { "1", "-1", "false" } }
        Events[3] = { next = 0, actions = { 130 } }
        Actions[130] = { type = "1", args = { "1" } }
    )");
    runner->BeginSystem(1, 1, 1);
    // Four events with at most one step each fit into six frames.
    Frames(6);
    const std::string log = Log();
    EXPECT_EQ(std::string::npos, log.find("init 111"));  // 7 overrides the next id 1
    EXPECT_NE(std::string::npos, log.find("end 110 true, init 170"));
    // 120 did not start: it steps as nothing and ends without OnEnd.
    EXPECT_NE(std::string::npos, log.find("begin 120, init 130"));
    EXPECT_EQ(std::string::npos, log.find("end 120"));
    EXPECT_NE(std::string::npos, log.find("end 130 true"));
    // The finish callback belongs to the whole chain, not to each event on the way.
    EXPECT_EQ(1, finished);
}

TEST_F(EventSystemTest, ActionsComeFromTheLuaMapFirstThenTheMakers) {
    Run(R"(
        Events[0] = { next = 0, actions = { 140, 150, 160 } }
        Actions[140] = { type = "14" }
        Actions[150] = { type = "15" }
        Actions[160] = { type = "1", args = { "1", "b", "c", "d", "e" } }
    )");
    runner->BeginSystem(1, 1, 1);
    // No frame has run yet, so these notes come from making the actions. Type 14 finds MusicAction
    // in the map, type 15 is SoundEffect, which has no map entry and falls to the base class, and
    // type 1 is Dialog. Only DialogAction notes its Init.
    EXPECT_EQ("music new 140, base new SoundEffect 150, init 160 1,b,c,d,e", Log());
    ASSERT_NE(nullptr, runner->CurrentEvent());
    // The event's list still holds the action, so the plain pointer stays good as long as this
    // event is current.
    auto* dialog = dynamic_cast<Lumara::LuaAction*>(runner->CurrentEvent()->CurrentActions[2].get());
    ASSERT_NE(nullptr, dialog);
    EXPECT_TRUE(dialog->OwnsClass());
    EXPECT_EQ("Dialog", dialog->ActionType);
    // An action that owns its class drops both the class and the instance reference when it ends.
    dialog->OnEnd(true);
    EXPECT_FALSE(dialog->LuaClass().IsPresent());
    EXPECT_FALSE(dialog->LuaInstance().IsPresent());

    // An unknown type number drops the whole event, even though action 160 was already made. A
    // type that is not a number raises. Action ids of 0 make nothing, which leaves the event
    // without actions and so without existence.
    struct Bad {
        const char* data;
        bool raises;
    } cases[] = {
        {"Events[0] = { next = 0, actions = { 160, 199 } } Actions[199] = { type = '99' }", false},
        {"Events[0] = { next = 0, actions = { 198 } } Actions[198] = { type = 'abc' }", true},
        {"Events[0] = { next = 0, actions = { 0, 0, 0, 0, 0 } }", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        // Resetting first lets go of the previous event, so the count taken next holds nothing
        // that could vanish later and hide a leak.
        runner->ResetEventSystem();
        const int refs = Refs();
        Run(c.data);
        if (c.raises)
            EXPECT_ANY_THROW(runner->BeginSystem(1, 1, 1));
        else
            runner->BeginSystem(1, 1, 1);
        EXPECT_EQ(nullptr, runner->CurrentEvent());
        EXPECT_EQ(refs, Refs());  // a dropped half-made event leaves no reference
    }
}

// SoundEffect has no class of its own in the map, so the action borrows the runner's base class.
// Reading the map first is what provides that class. Ending such an action must leave the shared
// reference alone, unlike the Dialog action above that owns its class.
TEST_F(EventSystemTest, TheBaseLuaClassFinishesWhenItsFlagIsSet) {
    runner->BeginSystem(1, 1, 1);  // reads the map; there is no event 0
    EXPECT_EQ(nullptr, runner->CurrentEvent());
    Lumara::LuaAction action(runner->Context(), 5, "SoundEffect");
    EXPECT_FALSE(action.OwnsClass());
    EXPECT_TRUE(action.OnBegin());
    EXPECT_EQ(RunState::excute, action.OnExcute(0.1f));
    // Set after OnBegin, which would clear the flag again.
    action.SetFinishFlag(true, luab::Ref());
    EXPECT_EQ(RunState::Finish, action.OnExcute(0.1f));
    EXPECT_TRUE(action.LuaClass().IsPresent());  // not owned: kept
    action.OnEnd(true);
    EXPECT_TRUE(action.LuaClass().IsPresent());
}

// Events 0 to 4 form a chain of actions that never finish by themselves, so only a skip can move
// it on. Skip returns true just when the skip still needs frames; false covers both no target and
// a target reached at once.
TEST_F(EventSystemTest, SkipsStopAtTheNextUnskippableEvent) {
    Run(R"(
        for id = 0, 4 do
            Events[id] = { next = id + 1, actions = { 500 + id } }
            Actions[500 + id] = { type = "1", args = { "-1" } }
        end
        Events[4].next = 0
        Events[9] = { next = 10, actions = { 509 } }
        Actions[509] = { type = "1", args = { "-1" } }
        Events[10] = { next = 9, actions = { 510 } }
        Actions[510] = { type = "1", args = { "-1" } }
        Unskippable[510] = "yes"
    )");
    runner->BeginSystem(1, 1, 1);
    Frames(1);
    // Nothing down the chain is unskippable (down to a next id of 0).
    EXPECT_FALSE(runner->Skip(0.5f));
    EXPECT_EQ(0, runner->CurrentEvent()->nEventID);
    EXPECT_FALSE(runner->BeginSkip());

    // The immediate next event is the target.
    Run("Unskippable[501] = true");
    // False although the skip succeeded: event 1 is made current within the call, and the callback
    // has already run.
    EXPECT_FALSE(runner->Skip(0.5f));
    EXPECT_EQ(1, runner->CurrentEvent()->nEventID);
    EXPECT_EQ(1, skipFinished);
    Frames(1);  // event 1 begins

    // A deeper target: each running event on the way is cut after 0.5 s.
    Run("Unskippable[501] = nil Unskippable[504] = true");
    // This skip gets a callback of its own, so the count can go from 1 to 2.
    runner->OnSkipFinish = [this] { ++skipFinished; };
    ClearLog();
    EXPECT_TRUE(runner->Skip(0.5f));
    EXPECT_TRUE(runner->BeginSkip());
    // The bound turns a skip that never finishes into a failed check below instead of an endless
    // loop.
    for (int i = 0; i < 200 && runner->BeginSkip(); ++i) Frames(1);
    EXPECT_FALSE(runner->BeginSkip());
    EXPECT_EQ(2, skipFinished);
    // The target itself is left running. Events 2 and 3 were passed through on the way, and their
    // actions were ended with false.
    EXPECT_EQ(4, runner->CurrentEvent()->nEventID);
    const std::string log = Log();
    EXPECT_NE(std::string::npos, log.find("end 501 true"));  // ended by the skip itself
    EXPECT_NE(std::string::npos, log.find("end 502 false"));
    EXPECT_NE(std::string::npos, log.find("end 503 false"));

    // A loop without an unskippable action ("yes" is not true) ends the search.
    runner->ResetEventSystem();
    // The path is now 0, 9, 10, 9. Unskippable[504] is still true, but event 4 no longer lies on
    // it.
    Run("Events[0] = { next = 9, actions = { 500 } }");
    runner->BeginSystem(1, 1, 1);
    EXPECT_FALSE(runner->Skip(0.5f));

    runner->OnSkipFinish = [this] { ++skipFinished; };
    // StopSkip runs the callback even though the last Skip returned false.
    runner->StopSkip();
    EXPECT_EQ(3, skipFinished);
}

// The target 602 in event 2 can be found, but the way there leads through event 1, whose only
// action id is 0 and which therefore cannot be made. The runner ends with no current event, since
// event 0 is not brought back, and the callback stays silent.
TEST_F(EventSystemTest, ASkipWhoseFirstEventCannotBeMadeIsNoSkip) {
    Run(R"(
        Events[0] = { next = 1, actions = { 600 } }
        Actions[600] = { type = "1", args = { "-1" } }
        Events[1] = { next = 2, actions = { 0 } }
        Events[2] = { next = 0, actions = { 602 } }
        Actions[602] = { type = "1", args = { "-1" } }
        Unskippable[602] = true
    )");
    runner->BeginSystem(1, 1, 1);
    EXPECT_FALSE(runner->Skip(0.5f));
    EXPECT_FALSE(runner->BeginSkip());
    EXPECT_EQ(nullptr, runner->CurrentEvent());
    EXPECT_EQ(0, skipFinished);
}

TEST_F(EventSystemTest, TheRegistryAndTheRunnersLifeCycle) {
    auto& registry = ActionRegisterMap::Instance();
    EXPECT_TRUE(registry.HasGen("Music"));
    EXPECT_TRUE(registry.HasGen("SoundEffect"));
    // Only registration is tested, so the maker can return an empty pointer; no event here uses
    // "Foo".
    auto maker = [](const Lumara::ActionContext&, int32_t, const std::string&) {
        return std::shared_ptr<Lumara::IAction>();
    };
    EXPECT_TRUE(runner->RegisterAction("Foo", maker));
    try {
        runner->RegisterAction("Foo", maker);
        ADD_FAILURE() << "registered twice";
    } catch (const std::exception& e) {
        EXPECT_STREQ("Ready HasFooGenFun", e.what());
    }
    EXPECT_TRUE(runner->RemoveAction("Foo"));
    // Removing a name that is already gone also reports true.
    EXPECT_TRUE(runner->RemoveAction("Foo"));
    EXPECT_EQ(runner.get(), EventSystemManager::Instance);

    Run(R"(
        Events[0] = { next = 0, actions = { 700 } }
        Actions[700] = { type = "1", args = { "-1" } }
    )");
    const int refs = Refs();  // the map is read below: its two references go with the runner
    runner->BeginSystem(1, 1, 1);
    Frames(2);
    // The registered makers and Instance go with the component, which is checked after one more
    // frame.
    Host().Destroy(runnerObject.get());
    Frames(1);
    EXPECT_EQ(nullptr, EventSystemManager::Instance);
    EXPECT_FALSE(registry.HasGen("Music"));
    EXPECT_EQ(std::string::npos, Log().find("end 700"));  // dropped, not ended
    EXPECT_EQ(refs, Refs());

    // Registering a name twice throws, as "Foo" showed, so a second runner can only start once the
    // first has taken its makers out.
    MakeRunner();
    EXPECT_TRUE(registry.HasGen("Music"));
    EXPECT_EQ(runner.get(), EventSystemManager::Instance);
}

// GetNextStep answers -1 both without an event and for a negative next id such as -5; the log line
// tells the two apart.
TEST_F(EventSystemTest, NextStepsReplayAndReset) {
    Run(R"(
        Events[0] = { next = -5, actions = { 800 } }
        Actions[800] = { type = "1", args = { "-1" } }
    )");
    EXPECT_EQ(-1, runner->GetNextStep());
    EXPECT_TRUE(logs.Contains("m_curevent is null! frame:"));
    runner->BeginSystem(1, 1, 1);
    EXPECT_EQ(-1, runner->GetNextStep());
    EXPECT_TRUE(logs.Contains("nextstep < 0!!!0 frame:"));
    Frames(1);
    ClearLog();
    // Replaying begins the same action again without a new Init and without ending it first, so
    // "begin 800" is the only note.
    runner->ReplayCurrentEvent();
    EXPECT_EQ("begin 800", Log());
    // A reset, by contrast, ends the running action with false. The log was not cleared, so both
    // notes appear.
    runner->ResetEventSystem();
    EXPECT_EQ("begin 800, end 800 false", Log());
    EXPECT_EQ(nullptr, runner->CurrentEvent());
    EXPECT_EQ(RunState::UnKnow, runner->State());
}

TEST_F(EventSystemTest, TheVMClosingReleasesEverythingTheRunnerHeld) {
    Run(R"(
        Events[0] = { next = 0, actions = { 900, 901 } }
        Actions[900] = { type = "1", args = { "-1" } }
        Actions[901] = { type = "15" }
    )");
    // Taken before the map is read, so the release has to cover the map and the base class as well
    // as the event's actions.
    const int refs = Refs();
    runner->BeginSystem(1, 1, 1);
    Frames(1);
    // The notice the VM sends first thing when it closes, sent here while
    // the VM still runs so what is left can be counted.
    lua->ExecuteMsg(FrameWork::LuaManager::MSG_LuaDispos, {});
    EXPECT_EQ(refs, Refs());
    EXPECT_EQ(nullptr, runner->CurrentEvent());
    EXPECT_FALSE(runner->BaseLuaClass.IsPresent());
    // A runner that has let go of its Lua side must get through a frame without it.
    Frames(1);  // idle
    // Closing sends the same notice a second time, so the release has to cope with having nothing
    // left to let go.
    lua->Close();
}

// Starts no VM in SetUp, because each case below needs one with its own map.
class EventMapErrorTest : public EventSystemFixture {};

// The first map lacks the root path, the second has a string where the base class table belongs.
// The error comes out of the first BeginSystem, and the second call passes quietly because the
// failed read is not tried again.
TEST_F(EventMapErrorTest, ABadMapRaisesOnceAndIsNotReadAgain) {
    struct Case {
        const char* map;
        const char* error;
    } cases[] = {
        {"EventActionMap = { BaseAction = BaseAction }", "ActionRootPath"},
        {"EventActionMap = { BaseAction = 'no', ActionRootPath = 'x/' }", "BaseAction is not a table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map);
        StartVM(c.map);
        MakeRunner();
        try {
            runner->BeginSystem(1, 1, 1);
            ADD_FAILURE() << "the map was taken";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find(c.error)) << e.what();
            std::cerr << e.what() << "\n";
        }
        EXPECT_NO_THROW(runner->BeginSystem(1, 1, 1));  // not read again
        // The runner goes before the VM closes, and the next case starts a fresh pair. Clearing
        // the handles also leaves TearDown nothing to destroy.
        Host().Destroy(runnerObject.get());
        Frames(1);
        runnerObject.reset();
        runner.reset();
        lua->Close();
    }
}

}  // namespace
}  // namespace storytest
