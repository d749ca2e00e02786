/*
 * Checks which of several live UI roots counts as the current one and how its scale and active
 * height follow from the manual size and the screen. A frame is run after roots are made or
 * destroyed, before the current one is read.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Screen.h"
#include "uikit/UikitFixture.h"

namespace uikittest {
namespace {

using uikit::UIRoot;

class UIRootTest : public UikitFixture {};

TEST_F(UIRootTest, TheFirstRootMadeIsTheRootUntilItGoes) {
    auto first = Add<UIRoot>("First");
    first->manualHeight = 1920;
    auto second = Add<UIRoot>("Second");
    second->manualHeight = 720;
    Frame();
    ASSERT_EQ(UIRoot::Root(), first.get());
    EXPECT_FLOAT_EQ(first->Scale(), 2.0f / 1920.0f);
    EXPECT_FLOAT_EQ(first->transform().localScale.x, 2.0f / 1920.0f);
    EXPECT_FLOAT_EQ(first->transform().localScale.y, 2.0f / 1920.0f);
    EXPECT_EQ(UIRoot::List().size(), 2u);

    d.Host().Destroy(first->Object());
    Frame();
    EXPECT_EQ(UIRoot::Root(), second.get());
    d.Host().Destroy(second->Object());
    Frame();
    EXPECT_EQ(UIRoot::Root(), nullptr);
}

TEST_F(UIRootTest, ActiveHeightKeepsTheManualWidthOnANarrowScreenWhenAsked) {
    host::Screen::SetResolution(1080, 2400, true);
    auto root = Add<UIRoot>("Root");
    root->manualWidth = 1080;
    root->manualHeight = 1920;
    EXPECT_EQ(root->ActiveHeight(), 1920);
    EXPECT_FLOAT_EQ(root->PixelSizeAdjustment(), 1920.0f / 2400.0f);
    root->fitWidth = true;
    // 1080 x 2400 is narrower than 1080 x 1920: the width is kept.
    EXPECT_EQ(root->ActiveHeight(), 2400);
    // At an active height of 2400 the view is 2400 * 1080 / 2400 = 1080 units wide; at 1920 it
    // would be only 864.
    EXPECT_NEAR(root->ViewSize().x, 1080.0f, 0.01f);
    // This screen is wider than 1080 x 1920, so the manual height decides again even with fitWidth
    // on.
    host::Screen::SetResolution(1920, 1080, true);
    EXPECT_EQ(root->ActiveHeight(), 1920);
}

}  // namespace
}  // namespace uikittest
