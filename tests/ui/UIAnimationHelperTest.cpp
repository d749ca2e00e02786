// Window animations with input blocked for the clip's length in game time,
// clip swaps through override controllers, skeletal animations started on
// state entry and forced draw-call shaders.
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <spdlog/sinks/ostream_sink.h>

#include "framework/LMDebuger.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorOverrideController.h"
#include "platform/animation/SkeletalAnimation.h"
#include "platform/animation/SkeletonData.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Shader.h"
#include "platform/host/SceneObject.h"
#include "platform/uikit/UIActiveAnimation.h"
#include "platform/uikit/UIEventListener.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UIWidget.h"
#include "ui/SkeletalAnimator.h"
#include "ui/UIAnimationComponents.h"
#include "ui/UIAnimationHelper.h"
#include "ui/UICustomShaderHelper.h"
#include "uikit/EventFixture.h"
#include "uikit/UikitFixture.h"

namespace uitest {
namespace {

using FrameWork::UIAnimationHelper;

// Nope and Empty are the odd states. Nope plays clip C, but no clip bears the state's own name, so
// a search by name fails. Empty has no clip at all, so there is nothing in it to replace. The clip
// lengths all differ, so the time at which a completion arrives tells which clip was measured.
const char* kThreeClips = R"({
  "clips": [{"name": "A", "length": 0.5}, {"name": "B", "length": 1.2}, {"name": "C", "length": 0.8},
            {"name": "Open", "length": 0.3}],
  "layers": [{"name": "Base", "default": "A",
              "states": [{"name": "A", "clip": "A"}, {"name": "B", "clip": "B"}, {"name": "C", "clip": "C"},
                         {"name": "Nope", "clip": "C"}, {"name": "Open", "clip": "Open"},
                         {"name": "Empty"}]}]
})";

// One state and no clips: there is no length to wait for, which is a different case from a name
// that is not found among clips.
const char* kNoClips = R"({"layers": [{"name": "Base", "default": "Nope", "states": [{"name": "Nope"}]}]})";

// A window with a panel holds a button with the animator. The tests see blocked input as the
// window's layer changing from `sivrel` to `noEvent`, and the end of a play as `called` going up.
class UIAnimationHelperTest : public uikittest::UikitFixture {
protected:
    // The frame after the controller is set lets the animator settle in its default state "A"
    // before a test starts. The layers are set last, so each test begins with both objects on the
    // layer that takes input.
    void SetUp() override {
        FrameWork::LMDebuger::SetSink(std::make_shared<spdlog::sinks::ostream_sink_mt>(logged));
        window = Make("Window");
        window->AddComponent<uikit::UIPanel>();
        button = Make("Button", window.get());
        animator = button->AddComponent<host::Animator>();
        animator->SetController(host::AnimatorController::Read("ui/three.controller", kThreeClips));
        Frame();
        sivrel = d.Host().LayerTable().NameToLayer("Sivrel");
        noEvent = d.Host().LayerTable().NameToLayer("Sivrel_NoEvent");
        // A negative index would mean that the layer name is unknown, and the layer comparisons in
        // the tests would then prove nothing.
        ASSERT_GE(noEvent, 0);
        window->SetLayer(sivrel);
        button->SetLayer(sivrel);
    }
    // The sink writes into `logged` by reference, and that stream dies with the fixture, so the
    // logger must let go of the sink first.
    void TearDown() override { FrameWork::LMDebuger::SetSink(nullptr); }
    // Every callback made here adds to the same counter. A test with several plays must reset it
    // or expect the running total.
    UIAnimationHelper::Completion Count() {
        return [this] { ++called; };
    }
    // No test adds the component by hand: the static play call leaves it on the animator's object.
    // Before the first play this returns null.
    std::shared_ptr<UIAnimationHelper> Helper() const { return button->GetComponent<UIAnimationHelper>(); }

    std::ostringstream logged;
    host::ObjectPtr window, button;
    std::shared_ptr<host::Animator> animator;
    int sivrel = 0, noEvent = 0;
    int called = 0;
};

// Both cases run on the same button, so the second also shows that a finished helper can be used
// again.
TEST_F(UIAnimationHelperTest, InputIsBlockedForTheClipsLengthInGameTime) {
    struct Case {
        const char* state;
        double gameSeconds;
    };
    // "Nope" names no clip: the longest of the walk (1.2 s); "A" stops the
    // walk at its own 0.5 s.
    for (const Case& c : {Case{"Nope", 1.2}, Case{"A", 0.5}}) {
        SCOPED_TRACE(c.state);
        called = 0;
        d.Host().Time().timeScale = 2;
        UIAnimationHelper::PlayAnimation(animator.get(), c.state, Count());
        auto helper = Helper();
        ASSERT_NE(helper, nullptr);
        EXPECT_TRUE(helper->IsPlaying());
        EXPECT_EQ(window->Layer(), noEvent);
        // Real time is half the game time at time scale 2.
        const int frames = static_cast<int>(std::lround(c.gameSeconds / 2 / 0.05));
        // Each 0.05 s frame is 0.1 s of game time. "Nope" needs 1.2 / 2 / 0.05 = 12 frames and "A"
        // needs 5; rounding keeps a quotient just under the whole number from losing a frame. The
        // check before the end comes after 10 or 3 frames, the one after it at 14 or 7, so a frame
        // of drift either way does no harm.
        d.PumpFrames(frames - 2, 0.05);
        EXPECT_EQ(called, 0);
        EXPECT_EQ(window->Layer(), noEvent);
        EXPECT_EQ(button->Layer(), noEvent);
        d.PumpFrames(4, 0.05);
        EXPECT_EQ(called, 1);
        EXPECT_EQ(window->Layer(), sivrel);
        EXPECT_FALSE(helper->IsPlaying());
        // The name stays readable after the play has ended; only the playing flag is cleared.
        EXPECT_EQ(helper->GetPlayingAnimName(), c.state);
        // Another 2 s of game time, longer than the longest clip, would bring out a second call.
        d.PumpFrames(20, 0.05);
        EXPECT_EQ(called, 1);
    }
}

// With blocking off the completion still waits for the clip: B lasts 1.2 s, so the count is read
// after 0.5 + 1.0 s, while the layer is checked in mid-play at 0.5 s.
TEST_F(UIAnimationHelperTest, WithoutBlockingOrWithoutClipsInputStaysOn) {
    UIAnimationHelper::PlayAnimation(animator.get(), "B", Count(), false);
    d.PumpFrames(5, 0.1);
    EXPECT_EQ(window->Layer(), sivrel);
    d.PumpFrames(10, 0.1);
    EXPECT_EQ(called, 1);

    auto bare = Make("Bare", window.get())->AddComponent<host::Animator>();
    bare->SetController(host::AnimatorController::Read("ui/none.controller", kNoClips));
    // Starting from a disabled animator shows that a play without clips leaves it as it was.
    bare->SetEnabled(false);
    UIAnimationHelper::PlayAnimation(bare.get(), "Nope", Count());
    EXPECT_FALSE(bare->Enabled());
    EXPECT_EQ(window->Layer(), sivrel);
    // The count of 1 comes from the first play. The completion of a play without clips is dropped,
    // neither called at once nor later.
    d.PumpFrames(30, 0.1);
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(bare->Object()->GetComponent<UIAnimationHelper>()->IsPlaying());

    // Empty references do nothing.
    UIAnimationHelper::PlayAnimation(nullptr, "A", Count());
    UIAnimationHelper::PlayAnimationStopBefore(nullptr, "A", Count());
    UIAnimationHelper::StopAnim(nullptr);
    UIAnimationHelper::PlayAnimation(nullptr, "A", true);
    UIAnimationHelper::SivrelActiveAnimation(nullptr, "Open", true, Count());
    EXPECT_FALSE(UIAnimationHelper::ReplaceAnimatorStateAnimClip(nullptr, "A", nullptr, 0));
    EXPECT_FALSE(UIAnimationHelper::IsCurStateNameSame(nullptr, 0, "A"));
    d.PumpFrames(5, 0.1);
    EXPECT_EQ(called, 1);
}

// B is cut off after 0.3 of its 1.2 s. The layer must come back at the moment of the switch, with
// no frame in between.
TEST_F(UIAnimationHelperTest, SwitchedOffMidPlayGivesInputBackAndNeverCallsBack) {
    UIAnimationHelper::PlayAnimation(animator.get(), "B", Count());
    d.PumpFrames(3, 0.1);
    ASSERT_EQ(window->Layer(), noEvent);
    button->SetActive(false);
    // Off for good would leave the whole window deaf.
    EXPECT_EQ(window->Layer(), sivrel);
    d.PumpFrames(20, 0.1);
    // The window is blocked and the animator disabled by hand, so the next two checks pass only if
    // switching the button on again puts both right. The 2 s pumped before this are longer than B.
    window->SetLayer(noEvent);
    animator->SetEnabled(false);
    button->SetActive(true);
    EXPECT_EQ(window->Layer(), sivrel);
    EXPECT_TRUE(animator->Enabled());
    Frame();
    const auto state = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(state.name, "B");
    // A normalized time of 1 or more is the clip's end: the button comes back in B's final pose
    // and does not play it again.
    EXPECT_GE(state.normalizedTime, 1.0f);
    // Playing does not mean here that a completion is still to come: 3 s later the count is still
    // 0.
    EXPECT_TRUE(Helper()->IsPlaying());
    d.PumpFrames(30, 0.1);
    EXPECT_EQ(called, 0);

    // Destroyed mid-play: the window it blocked comes back.
    UIAnimationHelper::PlayAnimation(animator.get(), "C", Count());
    ASSERT_EQ(window->Layer(), noEvent);
    d.Host().DestroyImmediate(button.get());
    EXPECT_EQ(window->Layer(), sivrel);
    d.PumpFrames(20, 0.1);
    EXPECT_EQ(called, 0);
}

// These calls go straight to the animator or to the active player. The overload with a bool as its
// third argument takes no completion; true plays backwards at speed -1, false forwards at 1.
TEST_F(UIAnimationHelperTest, DirectPlaysAndTheActivePlayer) {
    animator->SetEnabled(false);
    UIAnimationHelper::PlayAnimation(animator.get(), "A", true);
    EXPECT_TRUE(animator->Enabled());
    EXPECT_EQ(animator->speed, -1.0f);
    Frame();
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "A");
    EXPECT_TRUE(UIAnimationHelper::IsCurStateNameSame(animator.get(), 0, "A"));
    EXPECT_FALSE(UIAnimationHelper::IsCurStateNameSame(animator.get(), 0, "B"));
    // The controller has a single layer, so index 3 is out of range and must answer false.
    EXPECT_FALSE(UIAnimationHelper::IsCurStateNameSame(animator.get(), 3, "A"));
    UIAnimationHelper::PlayAnimation(animator.get(), "B", false);
    EXPECT_EQ(animator->speed, 1.0f);

    // The animator is stopped first so that the active play has to switch it on by itself.
    UIAnimationHelper::StopAnim(animator.get());
    EXPECT_FALSE(animator->Enabled());
    UIAnimationHelper::SivrelActiveAnimation(animator.get(), "Open", true, Count());
    EXPECT_TRUE(animator->Enabled());
    auto player = button->GetComponent<uikit::UIActiveAnimation>();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_TRUE(player->IsForward());
    // One second is well past the 0.3 s of "Open".
    d.PumpFrames(10, 0.1);
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(animator->Enabled());
    EXPECT_TRUE(button->ActiveSelf());  // DoNotDisable

    UIAnimationHelper::SmoothSetAnimatorLayerWeight(animator.get(), 0, 0.25f);
    // Read with no frame between, so the weight is in force at once in spite of the method's name.
    EXPECT_EQ(animator->GetLayerWeight(0), 0.25f);
}

TEST_F(UIAnimationHelperTest, ReplacingTheCurrentStatesClip) {
    Frame();  // in "A"
    auto base = animator->Controller();
    // A different clip object with another length but the same name. The comparison goes by name,
    // so the call is refused and no override controller is made.
    auto sameName = std::make_shared<host::AnimationClip>("A", 9.0f);
    EXPECT_FALSE(UIAnimationHelper::ReplaceAnimatorStateAnimClip(animator.get(), "A", sameName, 0));
    EXPECT_EQ(animator->OverrideController(), nullptr);

    auto other = std::make_shared<host::AnimationClip>("A2", 2.0f);
    // The name passed in matches no state. What counts is the current state of layer 0, which is
    // "A", and the override is stored under that clip's name.
    EXPECT_TRUE(UIAnimationHelper::ReplaceAnimatorStateAnimClip(animator.get(), "ignored", other, 0));
    auto running = animator->OverrideController();
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->Base(), base);
    EXPECT_EQ(running->Get("A"), other);

    // Over a running override: the new one takes that one's base.
    auto mine = std::make_shared<host::AnimatorOverrideController>(nullptr);
    UIAnimationHelper::OverrideAnimatorController(animator.get(), mine);
    // The base is the plain controller and not `running`, so overrides do not pile up in a chain.
    EXPECT_EQ(mine->Base(), base);
    EXPECT_EQ(animator->OverrideController(), mine);
    UIAnimationHelper::SetOverrideControllerClip(mine.get(), "B", other);
    EXPECT_EQ(mine->Get("B"), other);

    animator->Play("Empty", 0, 0.0f);
    Frame();
    // Emptied so that the message found below can only come from the next call.
    logged.str("");
    EXPECT_FALSE(UIAnimationHelper::ReplaceAnimatorStateAnimClip(animator.get(), "Empty", other, 0));
    EXPECT_NE(logged.str().find(" Can't get animClip to override"), std::string::npos) << logged.str();
    EXPECT_EQ(animator->OverrideController(), mine);
}

TEST_F(UIAnimationHelperTest, EnteringAStateStartsItsSkeletalAnimation) {
    // The controller's text names its behaviour by type, so the type has to be registered before
    // that text is read.
    FrameWork::RegisterUIAnimationComponents(d.Host().Registry());
    auto go = Make("Hero");
    auto skeletal = go->AddComponent<host::SkeletalAnimation>();
    skeletal->skeletonDataAsset = host::SkeletonData::Read(
        "hero.skel",
        R"({"animations": [{"name": "idle", "duration": 1}, {"name": "run", "duration": 0.4}]})");
    skeletal->Initialize(true);
    auto hero = go->AddComponent<host::Animator>();
    hero->SetController(host::AnimatorController::Read("hero.controller", R"({
      "clips": [{"name": "Idle", "length": 1}],
      "layers": [{"name": "Base", "default": "Idle",
                  "states": [{"name": "Idle", "clip": "Idle"},
                             {"name": "Run", "clip": "Idle", "behaviours": [{"type": "SkeletalAnimator",
                              "fields": {"animationName": "run", "speed": 1.5}}]}]}]})"));
    Frame();
    auto before = skeletal->State()->GetCurrent(0);
    // Either no entry or another animation will do; it only must not be "run" yet, or the check
    // after the state change would prove nothing.
    EXPECT_TRUE(before == nullptr || before->AnimationName() != "run");
    hero->Play("Run", 0, 0.0f);
    // The state is entered during this frame, and that entry starts the animation on track 0. The
    // entry's time scale comes from the behaviour's `speed` field, 1.5.
    Frame();
    auto entry = skeletal->State()->GetCurrent(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->AnimationName(), "run");
    EXPECT_TRUE(entry->loop);
    EXPECT_FLOAT_EQ(entry->timeScale, 1.5f);
    ASSERT_NE(hero->GetBehaviour<FrameWork::SkeletalAnimator>(), nullptr);
    EXPECT_FLOAT_EQ(hero->GetBehaviour<FrameWork::SkeletalAnimator>()->speed, 1.5f);
}

TEST_F(UIAnimationHelperTest, AReportedDrawCallMaterialTakesTheChosenShader) {
    auto shader = [](const std::string& name) {
        return std::make_shared<host::Shader>(name, "", name, 3000, 100, 1,
                                              std::vector<host::ShaderProperty>{});
    };
    auto chosen = std::make_shared<host::Material>(shader("UI/Chosen"));
    auto widget = Add<uikit::UIWidget>("Icon");
    auto helper = widget->Object()->AddComponent<FrameWork::UICustomShaderHelper>();
    helper->UseMaterial = chosen;
    auto drawn = std::make_shared<host::Material>(shader("UI/Default"));
    // Raising the event by hand stands for the widget reporting a draw call, so no rendering is
    // needed.
    widget->onRender.Raise(drawn);
    EXPECT_EQ(drawn->shader(), chosen->shader());
    // Without a chosen material, or without a material, nothing changes.
    helper->UseMaterial = nullptr;
    auto other = std::make_shared<host::Material>(shader("UI/Other"));
    const auto kept = other->shader();
    widget->onRender.Raise(other);
    widget->onRender.Raise(nullptr);
    EXPECT_EQ(other->shader(), kept);
}

class UIAnimationHelperTapTest : public uikittest::EventFixture {};

TEST_F(UIAnimationHelperTapTest, TapsReachNothingWhileTheClipPlays) {
    // The camera's mask holds the one layer on which the window starts. A window moved to another
    // layer is no longer seen by it, and that is how a play keeps taps away.
    EventCamera("UICamera", 10, 1 << kSivrel);
    auto window = Make("Window");
    window->SetLayer(kSivrel);
    window->AddComponent<uikit::UIPanel>();
    auto button = Widget("Button", {300, 500}, {100, 100}, kSivrel, 0, 0, window.get());
    int clicks = 0;
    uikit::UIEventListener::Get(*button)->onClick.Add([&](host::SceneObject*) { ++clicks; });
    auto animator = button->AddComponent<host::Animator>();
    animator->SetController(host::AnimatorController::Read("ui/three.controller", kThreeClips));
    Frame();
    int done = 0;
    UIAnimationHelper::PlayAnimation(animator.get(), "B", [&] { ++done; });
    d.Tap({300, 500});
    EXPECT_EQ(clicks, 0);
    // 1.5 s, past the 1.2 s of B. The completion is asserted before the second tap, so a play that
    // never ended is not mistaken for a lost click.
    d.PumpFrames(15, 0.1);
    ASSERT_EQ(done, 1);
    d.Tap({300, 500});
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace uitest
