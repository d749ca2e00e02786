/*
 * Checks how an animation curve turns a time into a value: between its keys, outside them under
 * each wrap mode, after a copy and after a trip through JSON. Small curves whose answers can be
 * worked out by hand are evaluated against tables of expected values. Bad key lists must throw,
 * std::invalid_argument from the constructor and std::runtime_error from the JSON reader.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/animation/AnimationCurve.h"

using host::AnimationCurve;
using host::Keyframe;
using host::WrapMode;

namespace {

AnimationCurve Unit(float tangent) {
    return AnimationCurve({Keyframe{0, 0, tangent, tangent}, Keyframe{1, 1, tangent, tangent}});
}

}  // namespace

TEST(AnimationCurve, EvaluatesHermiteSegmentsAndClampsOutside) {
    // With flat tangents the segment is 3t^2 - 2t^3, so time 0.25 gives 0.1875 - 0.03125 =
    // 0.15625. With tangent 1 at both ends it is the straight line.
    struct Case {
        float tangent;
        float time;
        float expected;
    } cases[] = {
        {0, 0.5f, 0.5f}, {0, -1, 0}, {0, 2, 1}, {1, 0.25f, 0.25f}, {1, 0.75f, 0.75f}, {0, 0.25f, 0.15625f},
    };
    for (auto& c : cases)
        EXPECT_NEAR(Unit(c.tangent).Evaluate(c.time), c.expected, 1e-6f) << c.tangent << " @ " << c.time;
    EXPECT_EQ(Unit(0).KeyCount(), 2);
    EXPECT_EQ(AnimationCurve().Evaluate(3), 0);
    EXPECT_EQ(AnimationCurve({Keyframe{2, 7, 0, 0}}).Evaluate(-5), 7);
}

TEST(AnimationCurve, WrapsBeforeAndAfterByMode) {
    // Value equals time on this curve, so each expected number is the wrapped time itself: at 2.5,
    // PingPong runs back to 4 - 2.5 = 1.5.
    auto curve = AnimationCurve::Linear(0, 0, 2, 2);
    struct Case {
        WrapMode mode;
        float time;
        float expected;
    } cases[] = {
        {WrapMode::Clamp, 3, 2},          {WrapMode::Loop, 3, 1},
        {WrapMode::Loop, 4.5f, 0.5f},     {WrapMode::PingPong, 3, 1},
        {WrapMode::PingPong, 2.5f, 1.5f}, {WrapMode::PingPong, 4.5f, 0.5f},
        {WrapMode::Loop, -0.5f, 1.5f},    {WrapMode::PingPong, -0.5f, 0.5f},
    };
    for (auto& c : cases) {
        auto wrapped = curve;
        wrapped.preWrapMode = c.mode;
        wrapped.postWrapMode = c.mode;
        EXPECT_NEAR(wrapped.Evaluate(c.time), c.expected, 1e-5f)
            << static_cast<int>(c.mode) << " @ " << c.time;
    }
}

TEST(AnimationCurve, CopiesOwnTheirKeysAndOrderIsKept) {
    auto original = Unit(0);
    auto copy = original;
    EXPECT_EQ(copy.AddKey(0.5f, 3), 1);
    // A second key at a taken time is refused with -1, and the value there stays 3.
    EXPECT_EQ(copy.AddKey(0.5f, 4), -1);
    EXPECT_EQ(copy.KeyCount(), 3);
    EXPECT_EQ(original.KeyCount(), 2);
    EXPECT_NEAR(copy.Evaluate(0.5f), 3, 1e-6f);
    EXPECT_THROW(AnimationCurve({Keyframe{1, 0, 0, 0}, Keyframe{0.5f, 0, 0, 0}}), std::invalid_argument);
}

TEST(AnimationCurve, TemplateFormRoundTripsAndRejectsDisorder) {
    auto curve = AnimationCurve::FromJson(
        nlohmann::json::parse(R"({"keys": [[0, 0, 1, 1], [1, 1, 1, 1]], "postWrapMode": 1})"), "a.prefab");
    EXPECT_NEAR(curve.Evaluate(0.25f), 0.25f, 1e-6f);
    // Time 1.25 loops to 0.25; PingPong would give 0.75 and Clamp 1, so this tells the modes
    // apart.
    EXPECT_NEAR(curve.Evaluate(1.25f), 0.25f, 1e-6f);
    auto again = AnimationCurve::FromJson(curve.ToJson(), "b.prefab");
    EXPECT_EQ(again.KeyCount(), 2);
    EXPECT_EQ(again.postWrapMode, WrapMode::Loop);
    for (const char* bad : {R"({"keys": [[1, 0], [0.5, 1]]})", R"({"keys": [[0, 0], [0, 1]]})",
                            R"({"keys": [[0]]})", R"({"keys": 3})", R"({"postWrapMode": 9})", R"([1])"})
        EXPECT_THROW(AnimationCurve::FromJson(nlohmann::json::parse(bad), "c.prefab"), std::runtime_error)
            << bad;
}
