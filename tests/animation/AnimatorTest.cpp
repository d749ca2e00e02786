/*
 * Tests the animation components by building controllers from JSON, stepping time and checking the
 * resulting state. Time moves either by pumping frames through HostDriver or by calling Update
 * directly, and Play takes a normalized start time, where 1 is the end of the clip. State
 * behaviours report to a shared list of notes, while clip events reach a receiver component on the
 * same object. Further tests cover refused names, override clips, backward play, malformed
 * content, controllers swapped during a step, and cloning.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimationModule.h"
#include "platform/animation/Animator.h"
#include "platform/animation/SkeletalAnimation.h"
#include "platform/animation/TimelinePlayer.h"
#include "platform/host/Asset.h"
#include "support/HostDriver.h"

namespace {

using host::Animator;

// The door of the acceptance story: opens, idles, closes on a trigger.
const char* DoorController = R"({
  "parameters": [{"name": "close", "type": "trigger"}, {"name": "open", "type": "bool"},
                 {"name": "speedUp", "type": "float", "default": 0.5}],
  "clips": [{"name": "Open", "length": 0.5, "events": [{"time": 0.3, "function": "PlaySound", "int": 3}]},
            {"name": "Idle", "length": 1.0, "loop": true, "events": [{"time": 0.3, "function": "Tick"}]},
            {"name": "Idle2", "length": 1.5, "loop": true},
            {"name": "Close", "length": 0.3}],
  "layers": [{"name": "Main", "default": "Open",
              "states": [{"name": "Open", "clip": "Open", "behaviours": [{"type": "TestNotes", "fields": {"tag": "open"}}]},
                         {"name": "Idle", "clip": "Idle"},
                         {"name": "Close", "clip": "Close", "behaviours": [{"type": "TestNotes", "fields": {"tag": "close"}}]}],
              "transitions": [{"from": "Open", "to": "Close", "conditions": [{"parameter": "close", "mode": "if"}]},
                              {"from": "Idle", "to": "Close", "conditions": [{"parameter": "close"}]}]}]
})";

// One list for the whole process, because the behaviours are created from a registered type name
// and the test never holds them. It must be cleared at the start of a test that reads it.
std::vector<std::string>& Notes() {
    static std::vector<std::string> notes;
    return notes;
}

// Writes each notice it gets into Notes() as "enter", "exit" or "destroy" with its tag, so the
// order of notices can be compared as plain text.
class TestNotes : public host::StateMachineBehaviour {
public:
    // Takes the tag from the "fields" object of the controller content; without one the tag stays
    // empty.
    void ReadFields(const nlohmann::json& fields) override { tag = fields.value("tag", ""); }
    void OnStateEnter(Animator&, const host::AnimatorStateInfo& s, int) override {
        Notes().push_back("enter " + tag + " " + s.name);
    }
    void OnStateExit(Animator&, const host::AnimatorStateInfo& s, int) override {
        Notes().push_back("exit " + tag + " " + s.name);
    }
    void OnDestroy() override { Notes().push_back("destroy " + tag); }
    std::string tag;
};

// Collects clip events as "function:int". An event whose content gives no int is noted with 0, as
// in "Tick:0".
class EventLog : public host::Component, public host::AnimationEventReceiver {
public:
    void OnAnimationEvent(const host::AnimationEvent& e) override {
        seen.push_back(e.functionName + ":" + std::to_string(e.intParameter));
    }
    std::vector<std::string> seen;
};

// Common set-up for most tests here: an object with an animator running DoorController and an
// EventLog beside it to hear the clip events.
struct Door {
    explicit Door(testsupport::HostDriver& d) {
        // Registered before the controller is read and bound, since its content names the
        // behaviour by this type name.
        host::StateMachineBehaviour::Register<TestNotes>("TestNotes");
        Notes().clear();
        controller = host::AnimatorController::Read("anim/door.controller", DoorController);
        object = d.Host().CreateObject("door");
        animator = object->AddComponent<Animator>();
        events = object->AddComponent<EventLog>();
        animator->SetController(controller);
    }
    std::shared_ptr<host::AnimatorController> controller;
    host::ObjectPtr object;
    std::shared_ptr<Animator> animator;
    std::shared_ptr<EventLog> events;
};

TEST(Animator, PlaysStatesAndTakesTriggeredTransitionsWithBehaviourNotices) {
    testsupport::HostDriver d("animator-door");
    Door door(d);
    ASSERT_TRUE(door.animator->Play("Open", 0, 0));
    // One frame of 0.25 s into a clip of 0.5 s gives the normalized time of 0.5 checked below.
    d.PumpFrames(1, 0.25);
    auto info = door.animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Open"));
    // A state answers both to its own name and to the name with its layer in front.
    EXPECT_TRUE(info.IsName("Main.Open"));
    EXPECT_FALSE(info.IsName("Close"));
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.5f);
    EXPECT_FLOAT_EQ(info.length, 0.5f);
    EXPECT_EQ(Notes(), (std::vector<std::string>{"enter open Open"}));

    // A trigger reset before the phase is as if it was never set.
    door.animator->SetTrigger("close");
    door.animator->ResetTrigger("close");
    d.PumpFrames(1, 0.05);
    EXPECT_TRUE(door.animator->GetCurrentAnimatorStateInfo(0).IsName("Open"));

    door.animator->SetTrigger("close");
    d.PumpFrames(1, 0.05);
    EXPECT_TRUE(door.animator->GetCurrentAnimatorStateInfo(0).IsName("Close"));
    EXPECT_EQ(Notes(), (std::vector<std::string>{"enter open Open", "exit open Open", "enter close Close"}));
    // The trigger was used up by the transition.
    EXPECT_FALSE(door.animator->GetBool("close"));
    EXPECT_GE(d.Host().Records().Count("animator.play", "door"), 1u);
    // Counts the two SetTrigger calls; the ResetTrigger between them adds no record of this kind.
    EXPECT_EQ(d.Host().Records().Count("animator.trigger", "door"), 2u);

    auto dump = host::AnimationModule::DumpState();
    bool found = false;
    // The dump lists animators without a fixed place for ours, so it is searched by object name.
    for (auto& a : dump["animators"])
        if (a["object"] == "door") found = a["layers"][0]["state"] == "Close";
    EXPECT_TRUE(found) << dump.dump();

    // Lets go of the test's own reference first; the object is then reached through the animator
    // for Destroy.
    door.object.reset();
    d.Host().Destroy(door.animator->Object());
    // The destroy notices are checked only after a further frame, which gives the host the chance
    // to carry out the destruction.
    d.PumpFrames(1);
    // Finding "destroy" at position 0 means that the note starts with it. Which tag comes last is
    // left open.
    EXPECT_EQ(Notes().back().rfind("destroy", 0), 0u);
}

TEST(Animator, TimeFollowsEnabledSpeedAndExplicitUpdate) {
    testsupport::HostDriver d("animator-time");
    Door door(d);
    door.animator->Play("Open", 0, 0);
    // A step of zero length puts the requested state into effect without moving its time.
    door.animator->Update(0);
    EXPECT_TRUE(door.animator->GetCurrentAnimatorStateInfo(0).IsName("Open"));
    EXPECT_FLOAT_EQ(door.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);

    door.animator->SetEnabled(false);
    // Frames pass while the animator is disabled, and its time must stay at 0.
    d.PumpFrames(3, 0.1);
    EXPECT_FLOAT_EQ(door.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    door.animator->SetEnabled(true);

    door.animator->speed = -1;
    // With a speed of -1 the state starts at its end, 0.5 s, and the 0.25 s frame brings it back
    // to 0.25 s, which is 0.5 normalized.
    door.animator->Play("Open", 0, 1);
    d.PumpFrames(1, 0.25);
    EXPECT_FLOAT_EQ(door.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
    // An explicit update obeys the speed too: 0.25 s - 0.125 s leaves 0.125 s, or 0.25 of the
    // clip.
    door.animator->Update(0.125f);
    EXPECT_FLOAT_EQ(door.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
}

TEST(Animator, BadNamesAreRefusedAndChangeNothing) {
    testsupport::HostDriver d("animator-bad");
    Door door(d);
    door.animator->Play("Open", 0, 0);
    door.animator->Update(0);
    // Fixed, so hashes kept in scripts and content stay valid across runs.
    EXPECT_EQ(Animator::StringToHash("emptypose"), 2069479875);
    // The hash depends on case, so names that differ only in capitals are different states or
    // parameters.
    EXPECT_NE(Animator::StringToHash("emptypose"), Animator::StringToHash("emptyPose"));

    EXPECT_FALSE(door.animator->Play("Missing", 0, 0));
    EXPECT_TRUE(d.LogContains("Failed to play the state 'Missing' on layer 0: no such state."));
    // The state exists but layer 4 does not; that is refused with the same message as an unknown
    // name.
    EXPECT_FALSE(door.animator->Play("Open", 4, 0));
    EXPECT_TRUE(d.LogContains("Failed to play the state 'Open' on layer 4: no such state."));

    d.ClearLogs();
    door.animator->SetTrigger(Animator::StringToHash("nothing"));
    door.animator->SetFloat("nothing", 2);
    // One warning for the unknown hash and one for the unknown name; neither call may throw or
    // disturb the playing state.
    EXPECT_EQ(d.CountLogs(host::LogType::Warning), 2u);
    d.PumpFrames(1, 0.05);
    EXPECT_TRUE(door.animator->GetCurrentAnimatorStateInfo(0).IsName("Open"));

    // A hash works in place of the name, and the transition is taken just as with
    // SetTrigger("close").
    door.animator->SetTrigger(Animator::StringToHash("close"));
    d.PumpFrames(1, 0.05);
    EXPECT_TRUE(door.animator->GetCurrentAnimatorStateInfo(0).IsName("Close"));

    auto parameters = door.animator->Parameters();
    ASSERT_EQ(parameters.size(), 3u);
    EXPECT_EQ(parameters[0].name, "close");
    EXPECT_EQ(parameters[0].nameHash, Animator::StringToHash("close"));
    EXPECT_EQ(parameters[0].type, host::AnimatorControllerParameterType::Trigger);
    // Never set in this test, so it still has the default from the controller content.
    EXPECT_FLOAT_EQ(door.animator->GetFloat("speedUp"), 0.5f);
}

TEST(Animator, OverrideControllerSwapsClipsAndSwapsBack) {
    testsupport::HostDriver d("animator-override");
    Door door(d);
    auto over = std::make_shared<host::AnimatorOverrideController>(door.controller, "door-over");
    door.animator->SetOverrideController(over);
    door.animator->Play("Idle", 0, 0);
    door.animator->Update(0);
    // Changes the clip while Idle is already playing. The checks below expect it to count at once,
    // with no new Play.
    EXPECT_TRUE(over->Set("Idle", door.controller->FindClip("Idle2")));
    auto clips = door.animator->GetCurrentAnimatorClipInfo(0);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].clip->Name(), "Idle2");
    EXPECT_FLOAT_EQ(clips[0].clip->Length(), 1.5f);
    // The length of the new clip applies to time as well: 0.75 s of 1.5 s is 0.5 normalized.
    door.animator->Update(0.75f);
    EXPECT_FLOAT_EQ(door.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
    // The replacement takes the place of the clip it overrides, so index 1, where Idle stood, now
    // gives Idle2.
    EXPECT_EQ(door.animator->AnimationClips()[1]->Name(), "Idle2");

    // Mapping a clip to itself is how an override is undone.
    EXPECT_TRUE(over->Set("Idle", door.controller->FindClip("Idle")));
    EXPECT_EQ(door.animator->GetCurrentAnimatorClipInfo(0)[0].clip->Name(), "Idle");
    // Only clips of the base controller can be overridden; an unknown name is answered with false.
    EXPECT_FALSE(over->Set("Nope", door.controller->FindClip("Idle")));
}

TEST(Animator, ClipEventsReachReceiversOncePerPass) {
    testsupport::HostDriver d("animator-events");
    Door door(d);
    door.animator->Play("Open", 0, 0.4f);  // 0.2 s
    door.animator->Update(0);
    door.animator->Update(0.3f);  // 0.2 s -> 0.5 s jumps over the event at 0.3 s
    EXPECT_EQ(door.events->seen, (std::vector<std::string>{"PlaySound:3"}));
    // The clip does not loop and already stands at its end, so more time must not fire the event
    // again.
    door.animator->Update(0.1f);
    EXPECT_EQ(door.events->seen.size(), 1u);

    door.events->seen.clear();
    door.animator->Play("Idle", 0, 0);
    door.animator->Update(0);
    for (int i = 0; i < 25; ++i) door.animator->Update(0.1f);  // 2.5 loops: passes 0.3, 1.3, 2.3
    EXPECT_EQ(door.events->seen, (std::vector<std::string>(3, "Tick:0")));
    door.animator->Update(2.0f);  // 2.5 -> 4.5 passes 3.3 and 4.3 in one step
    // Three events from the small steps and two from the single long one. A step that covers
    // several loops must fire the event once for each pass.
    EXPECT_EQ(door.events->seen.size(), 5u);
}

// A state played backward runs from where it starts towards 0 at the
// animator's own speed, passes its events backward, stops at 0 when its clip
// does not loop and leaves by exit time only once forward again; the next
// state entered runs forward.
TEST(Animator, ABackwardStateRunsToItsStartAndTheNextStateRunsForward) {
    testsupport::HostDriver d("animator-backward");
    Door door(d);
    const char* panel = R"({
      "clips": [{"name": "Show", "length": 0.5, "events": [{"time": 0.3, "function": "Mark", "int": 7}]},
                {"name": "Idle", "length": 1.0, "loop": true}],
      "layers": [{"name": "Main", "default": "Idle",
                  "states": [{"name": "Show", "clip": "Show"}, {"name": "Idle", "clip": "Idle"}],
                  "transitions": [{"from": "Show", "to": "Idle", "exitTime": 0.9}]}]
    })";
    door.animator->SetController(host::AnimatorController::Read("anim/panel.controller", panel));
    door.animator->speed = 2;
    // Starts at the end of the clip. Time runs at speed 2, so the next frame of 0.01 s moves it by
    // 0.02 s, and 0.48 s of 0.5 s is 0.96.
    ASSERT_TRUE(door.animator->PlayBackward("Show", 0, 1));
    d.PumpFrames(1, 0.01);  // 0.5 s -> 0.48 s: past the exit time of 0.9, but backward
    auto info = door.animator->GetCurrentAnimatorStateInfo(0);
    ASSERT_TRUE(info.IsName("Show"));
    EXPECT_NEAR(info.normalizedTime, 0.96f, 1e-5f);
    EXPECT_TRUE(door.events->seen.empty());
    d.PumpFrames(1, 0.1);  // 0.48 s -> 0.28 s passes the event at 0.3 s
    EXPECT_EQ(door.events->seen, (std::vector<std::string>{"Mark:7"}));
    // These frames would move 0.6 s back from 0.28 s, so the time has to be held at 0 and not run
    // below it.
    d.PumpFrames(3, 0.1);
    info = door.animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Show"));
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.0f);
    // The direction is kept apart from the speed, which the caller set and must find unchanged.
    EXPECT_FLOAT_EQ(door.animator->speed, 2);
    bool backward = false;
    const auto dump = host::AnimationModule::DumpState();
    for (auto& a : dump["animators"])
        if (a["object"] == "door") backward = a["layers"][0]["backward"].get<bool>();
    EXPECT_TRUE(backward);

    // Played forward, the same state reaches its exit time and leaves.
    door.animator->Play("Show", 0, 0.5f);
    d.PumpFrames(1, 0.1);  // 0.25 s -> 0.45 s: 0.9 reached
    EXPECT_TRUE(door.animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    // Idle is entered at 0 and runs forward: 0.1 s at speed 2 is 0.2 of its 1 s clip.
    d.PumpFrames(1, 0.1);
    EXPECT_NEAR(door.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.2f, 1e-5f);
}

TEST(Animator, ControllerAssetRejectsUnsoundContent) {
    // Pairs faulty content with a piece of the message it must cause, which leaves the rest of the
    // wording free to change.
    struct Case {
        const char* json;
        const char* fragment;
    } cases[] = {
        {R"({"clips": [{"name": "A", "length": -1}]})", "negative length"},
        {R"({"layers": [{"name": "L", "states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]}]})",
         "'B'"},
        {R"({"layers": [{"name": "L", "states": [{"name": "A", "clip": "X"}]}]})", "unknown clip 'X'"},
        {R"({"parameters": [{"name": "p"}, {"name": "p"}]})", "repeats"},
        {R"({"layers": [{"name": "L", "states": [{"name": "A"}], "transitions": [{"to": "A", "conditions": [{"parameter": "q"}]}]}]})",
         "unknown parameter 'q'"},
        {R"({"clips": [{"name": "A", "length": 1, "events": [{"time": 2}]}]})", "outside"},
        {R"({"layers": [{"name": "L", "default": "Z", "states": []}]})", "'Z'"},
        {R"([])", "JSON object"},
    };
    for (auto& c : cases) {
        try {
            host::AnimatorController::Read("bad.controller", c.json);
            // Reached only if the content was accepted. It does not end the loop, so the remaining
            // cases are still tried.
            ADD_FAILURE() << c.json;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
            // The message must also name the asset, so that whoever reads the log can tell which
            // content is at fault.
            EXPECT_NE(std::string(e.what()).find("bad.controller"), std::string::npos) << e.what();
        }
    }
}

// Drops its animator's controller from inside the entry notice, as a
// behaviour that switches a character's set-up would.
class Rebinder : public host::StateMachineBehaviour {
public:
    void OnStateEnter(Animator& animator, const host::AnimatorStateInfo&, int) override {
        Notes().push_back("rebind");
        animator.SetController(next);
    }
    // Static because the behaviour is created by its type name and the test has no instance to set
    // it on. A null pointer is a valid value and leaves the animator without a controller.
    static inline std::shared_ptr<host::AnimatorController> next;
};

TEST(Animator, BehavioursMayRebindTheirAnimatorMidStep) {
    testsupport::HostDriver d("animator-rebind");
    host::StateMachineBehaviour::Register<Rebinder>("Rebinder");
    host::StateMachineBehaviour::Register<TestNotes>("TestNotes");
    Notes().clear();
    // Leaves plenty to do after the rebinder has run: a second behaviour on the same state, an
    // event at time 0 and a second layer. None of that may touch the dropped controller.
    auto rebinding = host::AnimatorController::Read("r.controller", R"({
      "clips": [{"name": "A", "length": 1, "events": [{"time": 0, "function": "F"}]}],
      "layers": [{"name": "L", "states": [{"name": "A", "clip": "A",
                  "behaviours": [{"type": "Rebinder"}, {"type": "TestNotes", "fields": {"tag": "late"}}]}]},
                 {"name": "L2", "states": [{"name": "B", "clip": "A"}]}]})");
    auto object = d.Host().CreateObject("rebound");
    auto animator = object->AddComponent<Animator>();
    // Two rounds: the first rebinds to no controller at all, the second to a different one that
    // goes on playing.
    for (auto next : {std::shared_ptr<host::AnimatorController>(),
                      host::AnimatorController::Read("anim/door.controller", DoorController)}) {
        Rebinder::next = next;
        Notes().clear();
        animator->SetController(rebinding);
        // The rebind happens inside the first entry notice; the further frame shows that the
        // animator still steps properly with what it was given.
        d.PumpFrames(2, 0.1);
        // The dropped behaviours learnt of it; the one after the rebinder never ran.
        EXPECT_EQ(Notes().front(), "rebind");
        EXPECT_EQ(std::count(Notes().begin(), Notes().end(), "enter late A"), 0);
        EXPECT_EQ(animator->Controller(), next);
    }
    // After the second round the animator plays the default state of the door controller, though
    // nothing called Play.
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Open"));
    // Drops the static reference, which would otherwise keep the door controller alive beyond this
    // test.
    Rebinder::next.reset();
}

TEST(Animator, ClonesShareTheAnimationAssetsOfTheOriginal) {
    testsupport::HostDriver d("animation-clone");
    Door door(d);
    auto over = std::make_shared<host::AnimatorOverrideController>(door.controller, "over");
    door.animator->SetOverrideController(over);
    // The settings are changed before cloning, so that the clone can only match by taking them
    // from the original.
    door.animator->speed = 2;
    auto player = door.object->AddComponent<host::TimelinePlayer>();
    player->playableAsset = host::TimelineAsset::Read("t.playable", R"({"duration": 2})");
    player->extrapolationMode = host::TimelineWrapMode::Loop;
    auto skeletal = door.object->AddComponent<host::SkeletalAnimation>();
    skeletal->skeletonDataAsset =
        host::SkeletonData::Read("s.skel", R"({"animations": [{"name": "idle", "duration": 1}]})");
    skeletal->loop = true;
    skeletal->SetAnimationName("idle");

    auto clone = d.Host().Instantiate(*door.object);
    auto animator = clone->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    // Compares pointers: the clone must use the same override object, so a clip swapped on it
    // affects both animators.
    EXPECT_EQ(animator->OverrideController(), over);
    EXPECT_EQ(animator->Controller(), door.controller);
    EXPECT_FLOAT_EQ(animator->speed, 2);
    EXPECT_EQ(clone->GetComponent<host::TimelinePlayer>()->playableAsset, player->playableAsset);
    EXPECT_EQ(clone->GetComponent<host::TimelinePlayer>()->extrapolationMode, host::TimelineWrapMode::Loop);
    auto cloned = clone->GetComponent<host::SkeletalAnimation>();
    EXPECT_EQ(cloned->skeletonDataAsset, skeletal->skeletonDataAsset);
    ASSERT_NE(cloned->State(), nullptr);
    // The clone must already have an entry playing when Instantiate returns, since no frame is
    // pumped here. The check also guards the dereference below.
    ASSERT_NE(cloned->State()->GetCurrent(0), nullptr);
    EXPECT_EQ(cloned->State()->GetCurrent(0)->AnimationName(), "idle");
}

}  // namespace
