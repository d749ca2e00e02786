// Scroll views: a drag moves the content by the finger's travel in UI
// units, released content springs back inside and reports the end of the
// drag once, content that fits stays, and scroll bars follow and lead.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/uikit/UIScrollBar.h"
#include "platform/uikit/UISpringPanel.h"
#include "uikit/ScrollFixture.h"

namespace uikittest {
namespace {

using uikit::DragEffect;
using uikit::ScrollMovement;

class UIScrollViewTest : public ScrollFixture {
protected:
    // A vertical view showing y -250 to 50 over ten 400 x 100 rows from
    // y 50 down to -950.
    std::shared_ptr<uikit::UIScrollView> Rows(DragEffect effect) {
        auto view = View("View", {0, -100, 400, 300}, ScrollMovement::Vertical);
        view->SetDragEffect(static_cast<int>(effect));
        for (int i = 0; i < 10; ++i)
            Item("Row" + std::to_string(i), view->Object(), {0, -100.0f * static_cast<float>(i)}, {400, 100});
        view->onDragStarted.Add([this] { ++started; });
        view->onDragFinished.Add([this] { ++finished; });
        Frame();
        return view;
    }
    std::shared_ptr<uikit::UIScrollBar> VerticalBar(const std::shared_ptr<uikit::UIScrollView>& view) {
        auto track = Add<uikit::UIWidget>("Track", root->Object());
        track->SetDimensions(20, 300);
        auto bar = track->Object()->AddComponent<uikit::UIScrollBar>();
        bar->fillDirection = uikit::ProgressFillDirection::TopToBottom;
        auto thumb = Add<uikit::UIWidget>("Thumb", track->Object());
        bar->bar = thumb->ObjectPtr();
        view->SetVerticalScrollBar(bar);
        return bar;
    }
    float Y(const std::shared_ptr<uikit::UIScrollView>& view) { return view->transform().localPosition.y; }

    int started = 0;
    int finished = 0;
};

TEST_F(UIScrollViewTest, ADragMovesTheContentByTheFingersTravelInUIUnitsAndTheBarFollows) {
    auto view = Rows(DragEffect::None);
    auto bar = VerticalBar(view);
    EXPECT_FLOAT_EQ(bar->Value(), 0);
    EXPECT_NEAR(bar->BarSize(), 0.3f, 1e-5f);

    d.Drag(Screen({0, 0}), Screen({0, 0}) + glm::vec2(0, 200), 5);
    ASSERT_FLOAT_EQ(root->PixelSizeAdjustment(), 0.5f);
    EXPECT_NEAR(Y(view), 200 * root->PixelSizeAdjustment(), 0.01f);
    // The clip area stays on screen: the offset moves back.
    EXPECT_NEAR(view->Panel()->ClipOffset().y, -100, 0.01f);
    EXPECT_EQ(started, 1);
    // 100 of the 700 hidden units are now above the view.
    EXPECT_NEAR(bar->Value(), 100.0f / 700.0f, 1e-4f);
    // The bar, 90 of the track's 300, sits that far down the free 210.
    auto thumb = bar->bar.lock()->GetComponent<uikit::UIWidget>();
    EXPECT_EQ(thumb->Height(), 90);
    EXPECT_NEAR(thumb->transform().localPosition.y, 150 - 45 - 210 * (100.0f / 700.0f), 0.01f);
    Frame(3);
    EXPECT_EQ(finished, 1);
}

TEST_F(UIScrollViewTest, ContentReleasedPastItsEndSpringsBackAndTheDragFinishesOnce) {
    auto view = Rows(DragEffect::MomentumAndSpring);
    d.Drag(Screen({0, 0}), Screen({0, 0}) - glm::vec2(0, 200), 5);
    // Outside the clip area the content follows at half the travel.
    EXPECT_LT(Y(view), -10);
    EXPECT_GT(Y(view), -100);
    EXPECT_EQ(finished, 0);
    ASSERT_TRUE(d.PumpUntil([&] { return finished > 0; }, 300));
    EXPECT_FLOAT_EQ(Y(view), 0);
    EXPECT_FLOAT_EQ(view->Panel()->ClipOffset().y, 0);
    EXPECT_FALSE(view->Object()->GetComponent<uikit::UISpringPanel>()->Enabled());
    Frame(30);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(started, 1);
}

TEST_F(UIScrollViewTest, ReleasedWithMomentumTheContentGlidesOnThenRests) {
    auto view = Rows(DragEffect::Momentum);
    d.Drag(Screen({0, 0}), Screen({0, 0}) + glm::vec2(0, 200), 5);
    const float released = Y(view);
    Frame(5);
    EXPECT_GT(Y(view), released);
    ASSERT_TRUE(d.PumpUntil([&] { return finished > 0; }, 600));
    EXPECT_EQ(view->Momentum(), glm::vec3(0.0f));
    // Never past the bottom: the content is 1000 tall, the view 300.
    EXPECT_LE(Y(view), 700.01f);
}

TEST_F(UIScrollViewTest, ContentThatFitsDoesNotMoveWhenDragIsDisabledIfItFits) {
    auto view = View("View", {0, -100, 400, 1200}, ScrollMovement::Vertical);
    view->disableDragIfFits = true;
    for (int i = 0; i < 3; ++i)
        Item("Row" + std::to_string(i), view->Object(), {0, -100.0f * static_cast<float>(i)}, {400, 100});
    Frame();
    EXPECT_FALSE(view->ShouldMove());
    d.Drag(Screen({0, 0}), Screen({0, 0}) + glm::vec2(0, 200), 5);
    Frame(10);
    EXPECT_FLOAT_EQ(Y(view), 0);
    view->disableDragIfFits = false;
    EXPECT_TRUE(view->ShouldMove());
}

TEST_F(UIScrollViewTest, DraggingTheBarScrollsTheViewAndResetPositionGoesBackToThePivot) {
    auto view = Rows(DragEffect::MomentumAndSpring);
    auto bar = VerticalBar(view);
    bar->SetValue(1);
    EXPECT_NEAR(Y(view), 700, 0.01f);
    bar->SetValue(0.5f);
    EXPECT_NEAR(Y(view), 350, 0.01f);
    view->ResetPosition();
    EXPECT_NEAR(Y(view), 0, 0.01f);
    EXPECT_FLOAT_EQ(bar->Value(), 0);
    view->contentPivot = uikit::Pivot::Bottom;
    view->ResetPosition();
    EXPECT_NEAR(Y(view), 700, 0.01f);
    EXPECT_FLOAT_EQ(bar->Value(), 1);
}

TEST_F(UIScrollViewTest, RestrictingAtOnceBringsStrayContentBackAndTheWheelScrolls) {
    auto view = Rows(DragEffect::MomentumAndSpring);
    view->MoveRelative({0, -60, 0});
    EXPECT_TRUE(view->RestrictWithinBounds(true));
    EXPECT_FLOAT_EQ(Y(view), 0);
    EXPECT_FALSE(view->RestrictWithinBounds(true));
    // A wheel step turns into momentum along the view's axis only.
    view->Scroll(-1);
    Frame(20);
    EXPECT_GT(Y(view), 0);
    EXPECT_FLOAT_EQ(view->transform().localPosition.x, 0);
}

TEST_F(UIScrollViewTest, OutOfRangeSettingsAreRefusedAndChangeNothing) {
    auto view = View("View", {0, 0, 100, 100}, ScrollMovement::Vertical);
    EXPECT_THROW(view->SetMovement(4), std::invalid_argument);
    EXPECT_THROW(view->SetMovement(-1), std::invalid_argument);
    EXPECT_EQ(view->Movement(), ScrollMovement::Vertical);
    EXPECT_THROW(view->SetDragEffect(3), std::invalid_argument);
    EXPECT_EQ(view->GetDragEffect(), DragEffect::MomentumAndSpring);
}

TEST_F(UIScrollViewTest, TheSeamsRunAtCreationAndAfterEachMovementStep) {
    int created = 0;
    uikit::UIScrollView::SetCreatedSeam([&](uikit::UIScrollView&) { ++created; });
    auto view = Rows(DragEffect::Momentum);
    EXPECT_EQ(created, 1);
    int steps = 0;
    view->afterMovementStep = [&](uikit::UIScrollView&) { ++steps; };
    Frame(3);
    EXPECT_EQ(steps, 3);
    uikit::UIScrollView::SetCreatedSeam(nullptr);
}

}  // namespace
}  // namespace uikittest
