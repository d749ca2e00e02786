#include <gtest/gtest.h>

#include "uikit/UikitFixture.h"

namespace uikittest {
namespace {

using uikit::AnchorUpdate;
using uikit::UIRect;
using uikit::UIWidget;

class UIRectTest : public UikitFixture {
protected:
    // A 500 x 100 parent at the origin with one child widget.
    void SetUp() override {
        parent = Add<UIWidget>("Parent");
        parent->SetDimensions(500, 100);
        child = Add<UIWidget>("Child", parent->Object());
        child->SetDimensions(50, 50);
    }
    std::shared_ptr<UIWidget> parent;
    std::shared_ptr<UIWidget> child;
};

TEST_F(UIRectTest, AnchorsPlaceTheSidesAgainstTheTarget) {
    child->leftAnchor.Set(parent->Object(), 0, 10);
    child->rightAnchor.Set(parent->Object(), 1, -10);
    child->UpdateAnchors();
    EXPECT_EQ(child->Width(), 480);
    EXPECT_EQ(child->Height(), 50);  // not anchored vertically
    EXPECT_FLOAT_EQ(child->transform().localPosition.x, 0);

    // The target moves and grows: the next update follows it.
    parent->SetDimensions(300, 100);
    parent->transform().localPosition = {100, 0, 0};
    Frame();
    EXPECT_EQ(child->Width(), 280);

    // A relative anchor half-way along and all four sides set.
    child->SetAnchor(parent->Object(), 0, 10, 0, -10);
    child->leftAnchor.relative = 0.5f;
    child->UpdateAnchors();
    EXPECT_EQ(child->Width(), 150);
    EXPECT_EQ(child->Height(), 80);
    EXPECT_FLOAT_EQ(child->transform().localPosition.x, 75);
}

TEST_F(UIRectTest, AnAnchorOnAPlainObjectTakesItsPosition) {
    auto marker = Make("Marker", parent->Object());
    marker->transform().localPosition = {-200, 0, 0};
    child->leftAnchor.Set(marker.get(), 0, 0);
    child->rightAnchor.Set(parent->Object(), 1, 0);
    child->UpdateAnchors();
    EXPECT_EQ(child->Width(), 450);
}

TEST_F(UIRectTest, TheFinishedSeamRunsOncePerUpdateAnchoredOrNot) {
    int anchored = 0;
    int plain = 0;
    child->leftAnchor.Set(parent->Object(), 0, 0);
    child->onAnchorFinished = [&](UIRect&) { ++anchored; };
    parent->onAnchorFinished = [&](UIRect&) { ++plain; };
    Frame(3);
    EXPECT_EQ(anchored, 3);
    EXPECT_EQ(plain, 3);

    // On-enable rectangles place themselves when enabled, not every frame.
    child->updateAnchors = AnchorUpdate::OnEnable;
    child->SetEnabled(false);
    child->SetEnabled(true);
    Frame(2);
    EXPECT_EQ(anchored, 4);

    // The broadcast reaches every rectangle under the object.
    UIRect::UpdateAnchorsUnder(*parent->Object());
    EXPECT_EQ(anchored, 5);
    EXPECT_EQ(plain, 6);
}

TEST_F(UIRectTest, FinalAlphaMultipliesOwnParentsAndPanel) {
    auto panelObject = Make("Panel");
    auto panel = panelObject->AddComponent<uikit::UIPanel>();
    parent->Object()->transform().SetParent(panelObject.get());
    panel->SetAlpha(0.5f);
    parent->SetAlpha(0.5f);
    child->SetAlpha(0.8f);
    EXPECT_FLOAT_EQ(child->CalculateFinalAlpha(1), 0.2f);
    // Cached for the frame id, computed again for the next.
    panel->SetAlpha(1);
    EXPECT_FLOAT_EQ(child->CalculateFinalAlpha(1), 0.2f);
    EXPECT_FLOAT_EQ(child->CalculateFinalAlpha(2), 0.4f);
}

}  // namespace
}  // namespace uikittest
