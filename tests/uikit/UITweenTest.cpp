// Tweens on the host's clock: the factor's course by style, the end of a
// once tween, bad settings refused, and the play-tween's groups.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/uikit/UIDump.h"
#include "platform/uikit/UIPlayTween.h"
#include "platform/uikit/UITweenColor.h"
#include "platform/uikit/UITweenPosition.h"
#include "platform/uikit/UITweenRotation.h"
#include "platform/uikit/UIWidget.h"
#include "uikit/UikitFixture.h"

namespace uikittest {
namespace {

using uikit::TweenMethod;
using uikit::TweenStyle;
using uikit::UITweenPosition;
using uikit::UITweenRotation;

class UITweenTest : public UikitFixture {
protected:
    // One second from 0 to 100 makes the x position the factor times 100, so the tests can read
    // progress straight from the transform.
    std::shared_ptr<UITweenPosition> Mover(const std::string& name, TweenStyle style,
                                           host::SceneObject* parent = nullptr) {
        auto tween = Add<UITweenPosition>(name, parent);
        tween->from = {0, 0, 0};
        tween->to = {100, 0, 0};
        tween->SetDuration(1);
        tween->SetStyle(style);
        return tween;
    }
    // Runs the host for `seconds` of frames a tenth of a second long.
    void Run(double seconds) { d.PumpFrames(static_cast<int>(seconds * 10 + 0.5), 0.1); }
    static float X(const std::shared_ptr<UITweenPosition>& t) { return t->transform().localPosition.x; }
};

TEST_F(UITweenTest, ThePositionFollowsTheFactorByStyle) {
    struct Case {
        TweenStyle style;
        double at;
        float x;
        bool enabled;
    };
    // Loop at 1.3 has begun again and is at 0.3, giving 30. PingPong at 1.8 is on its way back
    // with 0.2 left, giving 20. Once at 1.5 rests at 100 and has turned itself off.
    const Case cases[] = {
        {TweenStyle::Once, 0.5, 50, true},     {TweenStyle::Once, 1.5, 100, false},
        {TweenStyle::Loop, 1.3, 30, true},     {TweenStyle::PingPong, 0.5, 50, true},
        {TweenStyle::PingPong, 1.5, 50, true}, {TweenStyle::PingPong, 1.8, 20, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.style)) + " at " + std::to_string(c.at));
        auto tween = Mover("Mover", c.style);
        Frame();  // the first frame starts it
        // Drops what the first frame added, so that the time run below counts from zero.
        tween->ResetToBeginning();
        // The time becomes a number of frames, 1.3 giving 13. Run adds a half before it cuts to an
        // integer, so a product just under 13 does not lose a frame.
        Run(c.at);
        EXPECT_NEAR(X(tween), c.x, 0.01f);
        EXPECT_EQ(tween->Enabled(), c.enabled);
        // Each case makes an object of the same name, so the last one is removed before the next
        // starts.
        d.Host().DestroyImmediate(tween->Object());
    }
}

TEST_F(UITweenTest, AOnceTweenEndsOnceWithItsNoticeAndPlaysBack) {
    auto tween = Mover("Mover", TweenStyle::Once);
    int finished = 0;
    tween->onFinished.Add([&] { ++finished; });
    Run(2);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(tween->Enabled());
    EXPECT_FLOAT_EQ(tween->TweenFactor(), 1);

    // Turns the ended tween on again from factor 1 downwards: after 0.3 seconds the factor is 0.7
    // and x is 70.
    tween->PlayReverse();
    Run(0.3);
    EXPECT_NEAR(X(tween), 70, 0.01f);
    Run(1);
    EXPECT_FLOAT_EQ(X(tween), 0);
    // Reaching the start on the way back counts as an end too, so the notice comes a second time.
    EXPECT_EQ(finished, 2);
    EXPECT_FALSE(tween->Forward());

    const auto dump = uikit::Dump(*tween->Object());
    EXPECT_EQ(dump["components"][0]["enabled"], false);
    EXPECT_EQ(dump["components"][0]["tweenFactor"], 0.0);
    EXPECT_EQ(dump["components"][0]["forward"], false);
}

TEST_F(UITweenTest, DelayAndMethodShapeTheCourse) {
    auto tween = Mover("Mover", TweenStyle::Once);
    tween->delay = 0.5f;
    tween->SetMethod(TweenMethod::EaseIn);
    tween->ResetToBeginning();
    // All of this half second is taken by the delay. The next one is the first half of the course
    // itself.
    Run(0.5);
    EXPECT_NEAR(X(tween), 0, 0.5f);
    Run(0.5);
    // Eased in: behind the straight line at the half.
    EXPECT_GT(X(tween), 1.0f);
    EXPECT_LT(X(tween), 50.0f);

    tween->SetMethod(TweenMethod::Curve);
    tween->animationCurve = host::AnimationCurve::Linear(0, 1, 1, 0);
    // Setting the factor applies the value at once, without a frame. The curve falls from 1 to 0,
    // so 0.25 gives 0.75 and x is 75.
    tween->SetTweenFactor(0.25f);
    EXPECT_NEAR(X(tween), 75, 0.01f);
}

TEST_F(UITweenTest, BadSettingsAreRefusedAndANegativeDurationJumpsToTheEnd) {
    auto tween = Mover("Mover", TweenStyle::PingPong);
    tween->SetMethod(TweenMethod::EaseOut);
    EXPECT_THROW(tween->SetStyle(3), std::invalid_argument);
    EXPECT_THROW(tween->SetStyle(-1), std::invalid_argument);
    EXPECT_THROW(tween->SetMethod(5), std::invalid_argument);
    EXPECT_THROW(tween->SetMethod(-1), std::invalid_argument);
    // Both settings were changed beforehand, so these show that a refused value leaves the earlier
    // one in place.
    EXPECT_EQ(tween->Style(), TweenStyle::PingPong);
    EXPECT_EQ(tween->Method(), TweenMethod::EaseOut);

    auto jumper = Mover("Jumper", TweenStyle::Once);
    jumper->SetDuration(-2);
    EXPECT_FLOAT_EQ(jumper->Duration(), 0);
    int finished = 0;
    jumper->onFinished.Add([&] { ++finished; });
    // With no duration the end is reached immediately. The second frame makes sure that the notice
    // is not repeated.
    Frame(2);
    EXPECT_FLOAT_EQ(X(jumper), 100);
    EXPECT_EQ(finished, 1);
}

TEST_F(UITweenTest, GameTimeTweensFollowTheTimeScale) {
    auto tween = Mover("Mover", TweenStyle::Once);
    tween->ignoreTimeScale = false;
    d.Host().Time().timeScale = 0.5;
    Frame();
    tween->ResetToBeginning();
    // One second of frames at a time scale of 0.5 is half a second of game time, which is half the
    // course.
    Run(1);
    EXPECT_NEAR(X(tween), 50, 0.01f);
}

TEST_F(UITweenTest, CopyingFactorAndValueGivesTheSameRotation) {
    auto a = Add<UITweenRotation>("A");
    a->to = {0, 0, 90};
    a->SetTweenFactor(0.5f);
    auto b = Add<UITweenRotation>("B");
    b->from = {0, 0, 180};
    b->to = {0, 0, 270};
    // The factor comes first because setting it applies b's own range, 180 + 0.5 * 90 = 225. The
    // value copied next then replaces that with a's 45; the other way round, 225 would remain.
    b->SetTweenFactor(a->TweenFactor());
    b->SetValue(a->Value());
    EXPECT_FLOAT_EQ(b->TweenFactor(), 0.5f);
    EXPECT_NEAR(b->Value().z, 45, 0.01f);
    // A quaternion and its negative are the same rotation, so the size of the dot product is
    // compared and not its sign.
    EXPECT_NEAR(glm::abs(glm::dot(a->transform().localRotation, b->transform().localRotation)), 1.0f, 1e-5f);
}

TEST_F(UITweenTest, APlayTweenPlaysOnlyItsGroupBelowItsTargetAndEndsOnce) {
    auto target = Make("Panel");
    auto open = Mover("Open", TweenStyle::Once, target.get());
    open->tweenGroup = 100;
    auto close = Mover("Close", TweenStyle::Once, target.get());
    close->tweenGroup = 101;
    // Sits below another tween's object, so it is found only if the search goes deeper than the
    // target's direct children.
    auto slow = Mover("Slow", TweenStyle::Once, open->Object());
    slow->tweenGroup = 100;
    slow->SetDuration(2);
    auto outside = Mover("Outside", TweenStyle::Once);
    outside->tweenGroup = 100;
    // The slowest tween takes two seconds, so three bring them all to 100 and off. Whatever is on
    // after Play was turned on by the player.
    Run(3);  // all at their ends, turned off
    ASSERT_FALSE(open->Enabled() || close->Enabled() || slow->Enabled() || outside->Enabled());

    auto player = Add<uikit::UIPlayTween>("Player");
    player->tweenTarget = target;
    player->tweenGroup = 100;
    player->includeChildren = true;
    int finished = 0;
    player->onFinished.Add([&] { ++finished; });
    // Plays backwards from the ends just reached, so x runs from 100 to 0 for the chosen group.
    player->Play(false);
    EXPECT_TRUE(open->Enabled());
    EXPECT_TRUE(slow->Enabled());
    EXPECT_FALSE(close->Enabled());
    EXPECT_FALSE(outside->Enabled());
    // The one-second tween is done at 1.5 but the two-second one is not, and the player's notice
    // waits for the last of them.
    Run(1.5);
    EXPECT_EQ(finished, 0);  // the slow one still runs
    Run(1);
    EXPECT_EQ(finished, 1);
    EXPECT_FLOAT_EQ(X(open), 0);
    EXPECT_FLOAT_EQ(X(close), 100);
    EXPECT_FLOAT_EQ(X(outside), 100);

    // Played again: one finished notice still, not one per earlier play.
    player->Play(true);
    player->Play(true);
    Run(2.5);
    // One notice from the backward run and one for the two plays together.
    EXPECT_EQ(finished, 2);
}

}  // namespace
}  // namespace uikittest

namespace uikittest {
namespace {

// The colour tween keeps the widget it found; a widget that replaces a
// destroyed one gets the colour from the next frame on.
TEST_F(UITweenTest, AColourTweenFollowsTheWidgetThatReplacesItsOwn) {
    auto widget = Add<uikit::UIWidget>("Fade");
    auto tween = widget->Object()->AddComponent<uikit::UITweenColor>();
    tween->from = {0, 0, 0, 1};
    tween->to = {1, 1, 1, 1};
    tween->SetDuration(1);
    // Looping keeps the tween enabled throughout, so it is still running when the replacement
    // widget arrives.
    tween->SetStyle(TweenStyle::Loop);
    Run(0.5);
    ASSERT_GT(tween->TweenFactor(), 0.2f);
    // From black to white in one second, the red part equals the factor itself.
    EXPECT_NEAR(widget->Color().r, tween->TweenFactor(), 1e-4f);
    // Taken before the widget is destroyed. Only the component goes; its object, with the tween on
    // it, lives on and receives the new widget.
    auto* object = widget->Object();
    d.Host().DestroyImmediate(widget.get());
    auto replacement = object->AddComponent<uikit::UIWidget>();
    Run(0.2);
    EXPECT_GT(replacement->Color().r, 0.5f);
    // The factor has moved from about 0.5 to about 0.7 in the meantime. Matching it shows that the
    // new widget is driven by the tween and not just left at a bright colour of its own.
    EXPECT_NEAR(replacement->Color().r, tween->TweenFactor(), 1e-4f);
}

}  // namespace
}  // namespace uikittest
