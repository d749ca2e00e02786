#include <gtest/gtest.h>

#include "uikit/UikitFixture.h"

namespace uikittest {
namespace {

using uikit::Pivot;
using uikit::UIWidget;

class UIWidgetTest : public UikitFixture {};

TEST_F(UIWidgetTest, CornersFollowSizeAndPivot) {
    auto w = Add<UIWidget>("W");
    w->SetDimensions(300, 100);
    w->SetPivot(Pivot::Center);
    auto c = w->LocalCorners();
    EXPECT_EQ(glm::vec2(c[0]), glm::vec2(-150, -50));
    EXPECT_EQ(glm::vec2(c[2]), glm::vec2(150, 50));
    w->SetPivot(Pivot::TopLeft);
    c = w->LocalCorners();
    EXPECT_EQ(glm::vec2(c[0]), glm::vec2(0, -100));
    EXPECT_EQ(glm::vec2(c[2]), glm::vec2(300, 0));
}

}  // namespace
}  // namespace uikittest
