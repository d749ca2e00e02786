// Value controls: the foreground follows the value, steps snap it, changes
// are reported once, and a slider's thumb drags the value along its bar.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/uikit/UIProgressBar.h"
#include "platform/uikit/UISlider.h"
#include "uikit/EventFixture.h"

namespace uikittest {
namespace {

using uikit::ProgressFillDirection;
using uikit::UIProgressBar;

class UIProgressBarTest : public EventFixture {
protected:
    // Hands the fill widget back through the parameter. Its 200 by 20 size stands for a full bar,
    // and the left pivot keeps its left end in place as the width changes. Each reported change is
    // counted in changes.
    std::shared_ptr<UIProgressBar> Bar(std::shared_ptr<uikit::UIWidget>& fill) {
        auto bar = Add<UIProgressBar>("Bar");
        fill = Add<uikit::UIWidget>("Fill", bar->Object());
        fill->SetDimensions(200, 20);
        fill->SetPivot(uikit::Pivot::Left);
        bar->foreground = fill->ObjectPtr();
        bar->onChange.Add([this] { ++changes; });
        return bar;
    }
    int changes = 0;
};

TEST_F(UIProgressBarTest, ASizedForegroundTakesTheValuesPartAndRepeatsAreNoChange) {
    std::shared_ptr<uikit::UIWidget> fill;
    auto bar = Bar(fill);
    bar->SetValue(0.5f);
    EXPECT_EQ(fill->Width(), 100);
    EXPECT_EQ(changes, 1);
    bar->SetValue(0.5f);
    EXPECT_EQ(changes, 1);
    bar->SetValue(7);  // clamped
    EXPECT_FLOAT_EQ(bar->Value(), 1);
    // The width is taken from the full 200 and not from the present 100, so the bar can grow back
    // after it has shrunk.
    EXPECT_EQ(fill->Width(), 200);
    EXPECT_EQ(changes, 2);

    bar->fillDirection = ProgressFillDirection::BottomToTop;
    bar->SetValue(0.25f);
    // A vertical direction sizes the height instead: 0.25 of the full 20 is 5.
    EXPECT_EQ(fill->Height(), 5);
}

TEST_F(UIProgressBarTest, StepsSnapTheValueAndANegativeCountIsRefused) {
    std::shared_ptr<uikit::UIWidget> fill;
    auto bar = Bar(fill);
    // Five steps include both ends, so they lie 1 / 4 apart: 0, 0.25, 0.5, 0.75 and 1. For 0.38,
    // 0.38 * 4 = 1.52 rounds to 2, which gives 0.5.
    bar->SetNumberOfSteps(5);
    struct Case {
        float in, out;
    };
    for (const Case c : {Case{0.3f, 0.25f}, Case{0.38f, 0.5f}, Case{0.9f, 1.0f}, Case{-1.0f, 0.0f}}) {
        bar->SetValue(c.in);
        EXPECT_FLOAT_EQ(bar->Value(), c.out) << c.in;
    }
    EXPECT_THROW(bar->SetNumberOfSteps(-1), std::invalid_argument);
    EXPECT_EQ(bar->NumberOfSteps(), 5);
    // Zero steps turns snapping off, so 0.3 is kept as it is.
    bar->SetNumberOfSteps(0);
    bar->SetValue(0.3f);
    EXPECT_FLOAT_EQ(bar->Value(), 0.3f);
}

TEST_F(UIProgressBarTest, AFilledSpriteForegroundGetsTheValueAsItsFill) {
    auto bar = Add<UIProgressBar>("Bar");
    auto atlas = Atlas("Bars", 16, 16, {SpriteData("fill", 0, 0, 16, 16)});
    auto sprite = Sprite("Fill", bar->Object(), atlas, "fill");
    sprite->SetType(uikit::SpriteType::Filled);
    sprite->SetDimensions(200, 20);
    bar->foreground = sprite->ObjectPtr();
    bar->SetValue(0.4f);
    EXPECT_FLOAT_EQ(sprite->FillAmount(), 0.4f);
    // A filled sprite shows the value through its fill amount, so its size must stay at 200.
    EXPECT_EQ(sprite->Width(), 200);
}

TEST_F(UIProgressBarTest, DraggingTheThumbAcrossHalfTheBarGivesHalf) {
    EventCamera("UICamera", 10, 1 << kSivrel);
    auto sliderObject = Widget("Slider", {540, 960}, {200, 40});
    auto slider = sliderObject->AddComponent<uikit::UISlider>();
    auto fill = Make("Fill", sliderObject.get());
    // With its left pivot, the fill has to sit at the bar's left end, 100 units from the centre,
    // to cover the whole bar at full value.
    fill->transform().localPosition = {-100, 0, 0};
    auto fillWidget = fill->AddComponent<uikit::UIWidget>();
    fillWidget->SetDimensions(200, 40);
    fillWidget->SetPivot(uikit::Pivot::Left);
    auto thumb = Widget("Thumb", {540, 960}, {40, 40}, kSivrel, 5, 0, sliderObject.get());
    slider->foreground = fill;
    slider->thumb = thumb;
    // Value 0 brings the thumb from the middle to the left end, where the drag below has to pick
    // it up.
    slider->SetValue(0);
    Frame();
    ASSERT_NEAR(thumb->transform().Position().x, -100, 0.01f);  // screen x 440

    d.Drag({440, 960}, {540, 960}, 5);
    // The bar spans screen x 440 to 640, so a drag of 100 covers half of its 200.
    EXPECT_NEAR(slider->Value(), 0.5f, 0.01f);
    EXPECT_NEAR(thumb->transform().Position().x, 0, 0.5f);
    EXPECT_NEAR(static_cast<float>(fillWidget->Width()), 100, 1);

    // Pressing on the bar itself puts the value under the finger.
    d.Tap({590, 960});
    // The tap is at (590 - 440) / 200 = 0.75 of the bar, away from the thumb, which the drag left
    // at screen x 540.
    EXPECT_NEAR(slider->Value(), 0.75f, 0.01f);
}

}  // namespace
}  // namespace uikittest
