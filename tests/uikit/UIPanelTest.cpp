/*
 * Checks how a panel's clip region drives visibility, scrolling limits and the drawn area, and how
 * panels are ordered and looked up. Most tests start from a clipped panel of 400 by 300 at the
 * origin, so its sides at x -200 and 200 and y -150 and 150 explain the expected numbers. An
 * offset moves that region, content is measured against the moved region, and function hooks can
 * replace the correction or extend the bottom edge. The last test needs no region at first: it
 * relies on its own panels being the only ones listed.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "uikit/UikitFixture.h"

namespace uikittest {
namespace {

using uikit::Clipping;
using uikit::UIPanel;
using uikit::UIWidget;

class UIPanelTest : public UikitFixture {
protected:
    // The region is given as centre x, centre y, width and height, not as a corner and a size.
    std::shared_ptr<UIPanel> ClippedPanel(const std::string& name = "Panel") {
        auto panel = Add<UIPanel>(name);
        panel->SetClipping(Clipping::SoftClip);
        panel->SetBaseClipRegion({0, 0, 400, 300});
        return panel;
    }
};

TEST_F(UIPanelTest, TheClipOffsetMovesTheFinalRegionAndTellsOnce) {
    auto panel = ClippedPanel();
    int moves = 0;
    panel->onClipMove.Add([&](UIPanel&) { ++moves; });
    panel->SetClipOffset({0, 50});
    panel->SetClipOffset({0, 50});
    // The second call passes the same offset, so it changes nothing and must not notify again.
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(panel->FinalClipRegion(), glm::vec4(0, 50, 400, 300));
    const auto c = panel->LocalCorners();
    // Corner 0 is the bottom left and corner 2 the top right: with the centre at y 50 the region
    // runs from 50 - 150 = -100 to 50 + 150 = 200.
    EXPECT_EQ(glm::vec2(c[0]), glm::vec2(-200, -100));
    EXPECT_EQ(glm::vec2(c[2]), glm::vec2(200, 200));
    EXPECT_EQ(panel->GetViewSize(), glm::vec2(400, 300));
    EXPECT_THROW(panel->SetBaseClipRegion({0, 0, -1, 10}), std::invalid_argument);
    EXPECT_EQ(panel->BaseClipRegion(), glm::vec4(0, 0, 400, 300));
}

TEST_F(UIPanelTest, TheConstrainOffsetBringsContentIntoTheAreaAndTheSeamMayReplaceIt) {
    auto panel = ClippedPanel();
    // Shifts the area to y -100 to 200, which is why content reaching up to y 250 needs -50 in the
    // cases below.
    panel->SetClipOffset({0, 50});
    struct Case {
        glm::vec2 min, max;
        glm::vec3 offset;
    };
    const Case cases[] = {
        {{-300, -100}, {100, 100}, {100, 0, 0}},   // as wide as the area, too far left
        {{-100, -100}, {100, 100}, {0, 0, 0}},     // inside
        {{-100, 150}, {100, 250}, {0, -50, 0}},    // above the top
        {{-500, -100}, {300, 100}, {0, 0, 0}},     // wider, covering the area
        {{-100, -100}, {500, 100}, {-100, 0, 0}},  // wider, a gap on the left
    };
    // The result is what to add to the content's position: -300 + 100 puts the first case's left
    // edge on -200. Wider content is left alone while it covers the area, and moves only to close
    // a gap.
    for (const auto& c : cases) EXPECT_EQ(panel->CalculateConstrainOffset(c.min, c.max), c.offset) << c.min.x;

    glm::vec3 seen{-1};
    // The hook receives the offset the panel worked out, and what it returns becomes the result.
    panel->constrainOffsetSeam = [&](const glm::vec3& offset, const glm::vec2&, const glm::vec2&) {
        seen = offset;
        return glm::vec3(100, 20, 0);
    };
    EXPECT_EQ(panel->CalculateConstrainOffset({-300, -100}, {100, 100}), glm::vec3(100, 20, 0));
    EXPECT_EQ(seen, glm::vec3(100, 0, 0));
}

TEST_F(UIPanelTest, ConstrainTargetToBoundsMovesTheContentOnceAndSaysSo) {
    auto panel = ClippedPanel();
    auto content = Make("Content", panel->Object());
    auto w = Add<UIWidget>("W", content.get());
    w->SetDimensions(100, 100);
    w->transform().localPosition = {-250, 0, 0};  // x -300 to -200, left of -200
    EXPECT_TRUE(panel->ConstrainTargetToBounds(content->transform()));
    // The root that was passed in moves, not the widget inside it: its x goes from 0 to 100, which
    // brings the widget to -200 to -100.
    EXPECT_FLOAT_EQ(content->transform().localPosition.x, 100);
    // The content now fits, so a second call finds nothing to correct and returns false.
    EXPECT_FALSE(panel->ConstrainTargetToBounds(content->transform()));
}

TEST_F(UIPanelTest, VisibilityFollowsTheClipRegionAndTheBottomSeam) {
    auto panel = ClippedPanel();
    EXPECT_TRUE(panel->IsVisible(glm::vec3(0, -140, 0)));
    EXPECT_FALSE(panel->IsVisible(glm::vec3(0, -200, 0)));
    EXPECT_FALSE(panel->IsVisible(glm::vec3(250, 0, 0)));
    auto w = Add<UIWidget>("W", panel->Object());
    w->SetDimensions(20, 20);
    // The widget spans y -225 to -205, wholly below the edge at -150, but inside once the hook
    // lowers that edge to -230.
    w->transform().localPosition = {0, -215, 0};
    EXPECT_FALSE(panel->IsVisible(*w));

    panel->clipBottomSeam = [](const UIPanel&) { return 80.0f; };
    EXPECT_TRUE(panel->IsVisible(glm::vec3(0, -200, 0)));
    EXPECT_TRUE(panel->IsVisible(*w));
    EXPECT_FALSE(panel->IsVisible(glm::vec3(0, 160, 0)));  // the top stays
    // Only the bottom moves: from -230 to 150 the height is 380 and the centre (-230 + 150) / 2 =
    // -40.
    EXPECT_EQ(panel->DrawClipRegion(), glm::vec4(0, -40, 400, 380));

    auto open = Add<UIPanel>("Open");
    // Without clipping a panel has no limit, so even a far point is visible.
    EXPECT_TRUE(open->IsVisible(glm::vec3(5000, 5000, 0)));
}

TEST_F(UIPanelTest, PanelsListInDepthThenCreationOrderAndFindTheNearest) {
    auto a = Add<UIPanel>("A");
    auto b = Add<UIPanel>("B");
    auto c = Add<UIPanel>("C");
    a->SetDepth(5);
    auto list = UIPanel::List();
    ASSERT_EQ(list.size(), 3u);
    // B and C share the default depth and keep their creation order; A was created first but its
    // depth of 5 puts it last.
    EXPECT_EQ(list[0], b.get());
    EXPECT_EQ(list[1], c.get());
    EXPECT_EQ(list[2], a.get());

    auto inner = Add<UIPanel>("Inner", b->Object());
    auto leaf = Make("Leaf", inner->Object());
    EXPECT_EQ(UIPanel::Find(leaf->transform()), inner.get());
    // The search begins at the given transform itself, so a panel finds itself and not the one
    // above it.
    EXPECT_EQ(UIPanel::Find(inner->transform()), inner.get());
    EXPECT_EQ(UIPanel::Find(Make("Outside")->transform()), nullptr);
    inner->SetClipping(Clipping::SoftClip);
    b->SetClipping(Clipping::SoftClip);
    // The count takes in the panel's own clipping and that of the panels above it: Inner and B
    // make 2.
    EXPECT_EQ(inner->ClipCount(), 2);
    EXPECT_EQ(c->ClipCount(), 0);
}

}  // namespace
}  // namespace uikittest
