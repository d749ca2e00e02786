/*
 * Checks the geometry and bookkeeping of a bare widget: corners, size limits, aspect ratio, change
 * notices, collider, bounds and raycast depth. The tests set values through the widget's setters
 * and read the derived ones straight back, without pumping a frame. Sizes are whole numbers, y
 * points up, and the pivot is the point of the rectangle that lies on the object's position.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/physics/BoxCollider.h"
#include "uikit/UikitFixture.h"

namespace uikittest {
namespace {

using uikit::AspectRatioSource;
using uikit::Pivot;
using uikit::UIWidget;

class UIWidgetTest : public UikitFixture {};

TEST_F(UIWidgetTest, CornersFollowSizeAndPivot) {
    struct Case {
        Pivot pivot;
        glm::vec2 low, high;
    };
    // For a widget of 300 by 100, the pivot is the local origin: TopLeft gives x from 0 to 300 and
    // y from -100 to 0.
    const Case cases[] = {
        {Pivot::Center, {-150, -50}, {150, 50}},   {Pivot::TopLeft, {0, -100}, {300, 0}},
        {Pivot::BottomRight, {-300, 0}, {0, 100}}, {Pivot::Top, {-150, -100}, {150, 0}},
        {Pivot::Left, {0, -50}, {300, 50}},
    };
    auto w = Add<UIWidget>("W");
    w->SetDimensions(300, 100);
    for (const auto& c : cases) {
        w->SetPivot(c.pivot);
        // Corners run clockwise from the bottom left: 0 bottom left, 1 top left, 2 top right, 3
        // bottom right.
        const auto corners = w->LocalCorners();
        EXPECT_EQ(glm::vec2(corners[0]), c.low) << static_cast<int>(c.pivot);
        EXPECT_EQ(glm::vec2(corners[1]), glm::vec2(c.low.x, c.high.y)) << static_cast<int>(c.pivot);
        EXPECT_EQ(glm::vec2(corners[2]), c.high) << static_cast<int>(c.pivot);
        EXPECT_EQ(glm::vec2(corners[3]), glm::vec2(c.high.x, c.low.y)) << static_cast<int>(c.pivot);
    }
    // World corners move with the object.
    w->transform().localPosition = {10, 20, 0};
    // The pivot is still Left from the last case, so the local corner (0, -50) plus the position
    // (10, 20) gives (10, -30).
    EXPECT_EQ(glm::vec2(w->WorldCorners()[0]), glm::vec2(10, -30));
}

TEST_F(UIWidgetTest, SizesStayAtLeastTwoAndFollowTheAspectMode) {
    auto w = Add<UIWidget>("W");
    w->SetWidth(1);
    EXPECT_EQ(w->Width(), 2);
    w->SetHeight(0);
    EXPECT_EQ(w->Height(), 2);

    // The ratio is width over height: 400 / 2 = 200 here and 600 / 2 = 300 below; once the height
    // leads, 100 * 2 = 200.
    w->SetAspectRatio(2);
    w->SetKeepAspectRatio(AspectRatioSource::BasedOnWidth);
    w->SetWidth(400);
    EXPECT_EQ(w->Height(), 200);
    // Width first, then height: the width-led height wins over the asked one.
    w->SetDimensions(600, 50);
    EXPECT_EQ(w->Width(), 600);
    EXPECT_EQ(w->Height(), 300);

    w->SetKeepAspectRatio(AspectRatioSource::BasedOnHeight);
    w->SetHeight(100);
    EXPECT_EQ(w->Width(), 200);
}

TEST_F(UIWidgetTest, BadSizesAndPivotsAreRefusedAndChangeNothing) {
    auto w = Add<UIWidget>("W");
    w->SetDimensions(120, 80);
    w->SetPivot(Pivot::Left);
    EXPECT_THROW(w->SetWidth(-1), std::invalid_argument);
    EXPECT_THROW(w->SetHeight(-5), std::invalid_argument);
    // The bad height must be caught before the good width is stored, or the width would end up as
    // 50.
    EXPECT_THROW(w->SetDimensions(50, -1), std::invalid_argument);
    EXPECT_THROW(w->SetPivot(9), std::invalid_argument);
    EXPECT_THROW(w->SetPivot(-1), std::invalid_argument);
    EXPECT_THROW(w->SetAspectRatio(0), std::invalid_argument);
    EXPECT_EQ(w->Width(), 120);
    EXPECT_EQ(w->Height(), 80);
    EXPECT_EQ(w->GetPivot(), Pivot::Left);
    EXPECT_EQ(w->AspectRatio(), 1.0f);
}

TEST_F(UIWidgetTest, DimensionNoticesRunOnceForEveryRealChange) {
    auto w = Add<UIWidget>("W");
    int notices = 0;
    const int id = w->onDimensionsChanged.Add([&](UIWidget&) { ++notices; });
    w->SetDimensions(50, 60);
    // Equal values are no change, so this call and the next add no notice.
    w->SetDimensions(50, 60);
    w->SetWidth(50);
    EXPECT_EQ(notices, 2);  // width, then height
    w->onDimensionsChanged.Remove(id);
    w->SetWidth(70);
    EXPECT_EQ(notices, 2);
}

TEST_F(UIWidgetTest, TheBoxColliderCoversTheRectangle) {
    auto w = Add<UIWidget>("W");
    w->SetPivot(Pivot::BottomLeft);
    // With this flag the widget adds the collider by itself; the test adds none. The bottom left
    // pivot puts the centre at half the size, (20, 10).
    w->autoResizeBoxCollider = true;
    w->SetDimensions(40, 20);
    auto box = w->GetComponent<host::BoxCollider>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->Center(), glm::vec3(20, 10, 0));
    EXPECT_EQ(box->Size(), glm::vec3(40, 20, 0));
}

TEST_F(UIWidgetTest, BoundsOfChildWidgetsWithAndWithoutInactiveOnes) {
    auto parent = Make("Parent");
    // The offset of 1000 must not appear in the results, because the bounds are relative to the
    // parent.
    parent->transform().localPosition = {1000, 0, 0};
    auto a = Add<UIWidget>("A", parent.get());
    a->SetDimensions(100, 40);
    a->transform().localPosition = {-50, 0, 0};  // x -100 to 0
    auto b = Add<UIWidget>("B", parent.get());
    b->SetDimensions(100, 40);
    b->transform().localPosition = {100, 0, 0};  // x 50 to 150

    auto bounds = UIWidget::CalculateRelativeWidgetBounds(parent->transform(), parent->transform());
    EXPECT_FLOAT_EQ(bounds.Min().x, -100);
    EXPECT_FLOAT_EQ(bounds.Max().x, 150);
    EXPECT_FLOAT_EQ(bounds.Min().y, -20);

    b->Object()->SetActive(false);
    // false leaves out the inactive B, so the right edge falls back to A's at 0; true brings it
    // back to 150.
    bounds = UIWidget::CalculateRelativeWidgetBounds(parent->transform(), parent->transform(), false);
    EXPECT_FLOAT_EQ(bounds.Min().x, -100);
    EXPECT_FLOAT_EQ(bounds.Max().x, 0);
    bounds = UIWidget::CalculateRelativeWidgetBounds(parent->transform(), parent->transform(), true);
    EXPECT_FLOAT_EQ(bounds.Max().x, 150);

    auto empty = Make("Empty");
    bounds = UIWidget::CalculateRelativeWidgetBounds(empty->transform(), empty->transform());
    // Without any widget the bounds collapse to zero size.
    EXPECT_EQ(bounds.Size(), glm::vec3(0));
}

TEST_F(UIWidgetTest, RaycastDepthOfWidgetsAndOfObjectsAboveThem) {
    auto panelObject = Make("Panel");
    auto panel = panelObject->AddComponent<uikit::UIPanel>();
    panel->SetDepth(2);
    auto holder = Make("Holder", panelObject.get());
    auto deep = Add<UIWidget>("Deep", holder.get());
    deep->SetDepth(5);
    auto shallow = Add<UIWidget>("Shallow", holder.get());
    shallow->SetDepth(3);
    auto off = Add<UIWidget>("Off", holder.get());
    off->SetDepth(1);
    off->SetEnabled(false);

    // The depth is the panel's times 1000 plus the widget's: 2 * 1000 + 5. An object without a
    // widget takes the lowest depth among the enabled widgets below it, so the holder gets 3 and
    // not the disabled widget's 1.
    EXPECT_EQ(deep->RaycastDepth(), 2005);
    EXPECT_EQ(UIWidget::CalculateRaycastDepth(*deep->Object()), 2005);
    EXPECT_EQ(UIWidget::CalculateRaycastDepth(*holder), 2003);
    EXPECT_EQ(UIWidget::CalculateRaycastDepth(*Make("Nothing")), 0);
    // Without a panel only the widget's own depth counts.
    auto alone = Add<UIWidget>("Alone");
    alone->SetDepth(7);
    EXPECT_EQ(alone->RaycastDepth(), 7);
}

}  // namespace
}  // namespace uikittest
