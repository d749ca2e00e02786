// The active-animation player ends its clip on game time with one notice,
// forward, backward or turned around.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/animation/Animator.h"
#include "platform/uikit/UIActiveAnimation.h"
#include "uikit/UikitFixture.h"

namespace uikittest {
namespace {

using uikit::UIActiveAnimation;

// Open runs once for 0.5 seconds, so a frame of 0.1 moves its normalised time by 0.2. Idle loops
// and is the default state.
const char* kWindowController = R"({
  "clips": [{"name": "Open", "length": 0.5}, {"name": "Idle", "length": 1.0, "loop": true}],
  "layers": [{"name": "Main", "default": "Idle",
              "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Open", "clip": "Open"}]}]
})";

class UIActiveAnimationTest : public UikitFixture {
protected:
    void SetUp() override {
        window = Make("Window");
        animator = window->AddComponent<host::Animator>();
        animator->SetController(host::AnimatorController::Read("ui/window.controller", kWindowController));
        Frame();
    }
    host::ObjectPtr window;
    std::shared_ptr<host::Animator> animator;
};

TEST_F(UIActiveAnimationTest, TheFinishedListRunsOnceAfterTheClipsLength) {
    // After the state name come the direction (1 forward, -1 backward, 0 toggle), the condition
    // for starting on an inactive object, and the condition for switching the object off at the
    // end.
    auto player =
        UIActiveAnimation::Play(animator.get(), "Open", 1, 2, 0);  // IgnoreDisabledState, DoNotDisable
    ASSERT_NE(player, nullptr);
    int finished = 0;
    player->onFinished.Add([&] { ++finished; });
    // Four frames reach 0.4 of the clip's 0.5 seconds; the next three carry it to 0.7, well past
    // the end.
    d.PumpFrames(4, 0.1);
    EXPECT_EQ(finished, 0);
    d.PumpFrames(3, 0.1);
    EXPECT_EQ(finished, 1);
    d.PumpFrames(10, 0.1);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(window->ActiveSelf());

    // Game time: a paused game does not end the clip.
    player = UIActiveAnimation::Play(animator.get(), "Open", 1, 2, 1);  // DisableAfterForward
    // Ten frames at time scale 0 add no game time, so the count stays at 1. The listener added to
    // the first play still counts this second one.
    d.Host().Time().timeScale = 0;
    d.PumpFrames(10, 0.1);
    EXPECT_EQ(finished, 1);
    d.Host().Time().timeScale = 1;
    d.PumpFrames(8, 0.1);
    EXPECT_EQ(finished, 2);
    EXPECT_FALSE(window->ActiveSelf());
}

TEST_F(UIActiveAnimationTest, ReversePlaysBackToTheStartAndAToggleTurnsTheLastPlayAround) {
    auto player = UIActiveAnimation::Play(animator.get(), "Open", -1, 2, -1);  // DisableAfterReverse
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(player->IsForward());
    int finished = 0;
    player->onFinished.Add([&] { ++finished; });
    d.PumpFrames(2, 0.1);
    // Backward from 1, two frames take off 0.4.
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.6f, 1e-4f);
    d.PumpFrames(2, 0.1);
    EXPECT_EQ(finished, 0);
    // Passing the start ends a backward play; it sends the notice and, under this condition,
    // switches the object off.
    d.PumpFrames(3, 0.1);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(window->ActiveSelf());
    // Playing backward must not leave the animator's own speed changed.
    EXPECT_FLOAT_EQ(animator->speed, 1);

    // The last play ran backward, so a toggle runs forward from where it
    // stopped; toggled again half-way, it runs back from there.
    window->SetActive(true);
    player = UIActiveAnimation::Play(animator.get(), "Open", 0, 2, 1);  // DisableAfterForward
    EXPECT_TRUE(player->IsForward());
    d.PumpFrames(3, 0.1);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.6f, 1e-4f);
    // The toggle turns the running play around at 0.6 without a jump: two frames back give 0.2.
    player = UIActiveAnimation::Play(animator.get(), "Open", 0, 2, 1);
    EXPECT_FALSE(player->IsForward());
    d.PumpFrames(2, 0.1);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.2f, 1e-4f);
    // Turning around is not an end, so the forward play that was cut short sends no notice.
    EXPECT_EQ(finished, 1);
    d.PumpFrames(2, 0.1);
    EXPECT_EQ(finished, 2);
    // It ended backward: the forward disable condition keeps the object on.
    EXPECT_TRUE(window->ActiveSelf());
}

TEST_F(UIActiveAnimationTest, ConditionsDecideWhetherAnInactiveObjectPlays) {
    window->SetActive(false);
    // Condition 0 refuses an inactive object and leaves it inactive; condition 1 switches it on
    // and plays.
    EXPECT_EQ(UIActiveAnimation::Play(animator.get(), "Open", 1, 0, 0), nullptr);
    EXPECT_FALSE(window->ActiveSelf());
    EXPECT_NE(UIActiveAnimation::Play(animator.get(), "Open", 1, 1, 0), nullptr);
    EXPECT_TRUE(window->ActiveSelf());

    // An unknown state or a null animator yields a null player, while the three values outside
    // their ranges below throw.
    EXPECT_EQ(UIActiveAnimation::Play(animator.get(), "NoSuchState", 1, 2, 0), nullptr);
    EXPECT_EQ(UIActiveAnimation::Play(nullptr, "Open", 1, 2, 0), nullptr);
    EXPECT_THROW(UIActiveAnimation::Play(animator.get(), "Open", 2, 2, 0), std::invalid_argument);
    EXPECT_THROW(UIActiveAnimation::Play(animator.get(), "Open", 1, 3, 0), std::invalid_argument);
    EXPECT_THROW(UIActiveAnimation::Play(animator.get(), "Open", 1, 2, 2), std::invalid_argument);
}

}  // namespace
}  // namespace uikittest
