// GestureScaler under injected two-finger moves: one fixed step per frame in
// the pinch's direction, kept between 1 and 2, nothing on the first move or
// for one finger.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GestureFixture.h"

namespace storytest {
namespace {

class GestureScalerTest : public GestureFixture {
protected:
    void SetUp() override {
        GestureFixture::SetUp();
        scaled = Host().CreateObject("Scaled");
        scaler = scaled->AddComponent<Lumara::GestureScaler>();
        Host().Input().InjectTouchDown(0, {100, 100});
        Host().Input().InjectTouchDown(1, {200, 100});
        Frames(1);
    }
    // Moves both fingers (the second `distance` to the right of the first)
    // and answers the scale after the frame.
    float Move(glm::vec2 first, float distance) {
        Host().Input().InjectTouchMove(0, first);
        Host().Input().InjectTouchMove(1, first + glm::vec2(distance, 0));
        Frames(1);
        return scaler->mScale;
    }

    host::ObjectPtr scaled;
    std::shared_ptr<Lumara::GestureScaler> scaler;
};

TEST_F(GestureScalerTest, APinchStepsTheScaleByATenthPerFrameBetweenOneAndTwo) {
    EXPECT_FLOAT_EQ(1.0f, Move({90, 100}, 400)) << "the first two-finger move only records";
    EXPECT_FLOAT_EQ(1.0f, scaled->transform().localScale.x);
    const std::vector<float> growing = {1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f,
                                        1.7f, 1.8f, 1.9f, 2.0f, 2.0f, 2.0f};
    float distance = 400;
    for (float expected : growing) {
        distance += 1;  // the speed does not matter, only the direction
        EXPECT_NEAR(expected, Move({90, 100}, distance), 1e-4f);
    }
    EXPECT_EQ(glm::vec3(2.0f, 2.0f, 0.0f), scaled->transform().localScale);
    // In parallel at a constant distance: equal distances shrink.
    for (int frame = 1; frame <= 12; ++frame) {
        const float expected = std::max(1.0f, 2.0f - 0.1f * static_cast<float>(frame));
        EXPECT_NEAR(expected, Move({90.0f + 5.0f * static_cast<float>(frame), 150}, distance), 1e-4f)
            << frame;
    }
    EXPECT_NEAR(1.0f, scaled->transform().localScale.y, 1e-4f);
    EXPECT_EQ(0.0f, scaled->transform().localScale.z);
}

TEST_F(GestureScalerTest, StillFingersAndOneFingerChangeNothing) {
    Move({90, 100}, 400);
    Move({90, 100}, 500);
    ASSERT_NEAR(1.1f, scaler->mScale, 1e-4f);
    Frames(3);
    EXPECT_NEAR(1.1f, scaler->mScale, 1e-4f) << "no finger moved";
    Host().Input().InjectTouchUp(1, {590, 100});
    Frames(2);
    const float before = scaler->mScale;
    for (float x : {10.0f, 200.0f, 400.0f}) {
        Host().Input().InjectTouchMove(0, {x, 100});
        Frames(1);
    }
    EXPECT_FLOAT_EQ(before, scaler->mScale);
}

}  // namespace
}  // namespace storytest
