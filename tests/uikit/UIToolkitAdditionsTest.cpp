// What the window framework adds to the toolkit's classes: anchor and
// scroll notices, clip-bottom growth and rebound pinning, the typewriter's
// automatic pause, turned sprites and selection notices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/uikit/UIInput.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITypewriter.h"
#include "uikit/ScrollFixture.h"

namespace uikittest {
namespace {

using uikit::Clipping;
using uikit::DragEffect;
using uikit::ScrollMovement;
using uikit::UIPanel;
using uikit::UITypewriter;
using uikit::UIWidget;

class UIToolkitAdditionsTest : public ScrollFixture {
protected:
    // The clip is centre x, centre y, width and height. The default reaches from -200 to 200
    // across and from -150 to 150 upwards.
    std::shared_ptr<UIPanel> ClippedPanel(glm::vec4 clip = {0, 0, 400, 300}) {
        auto panel = Add<UIPanel>("Panel");
        panel->SetClipping(Clipping::SoftClip);
        panel->SetBaseClipRegion(clip);
        return panel;
    }
};

TEST_F(UIToolkitAdditionsTest, TheAnchorCallbackEndsEveryAnchorUpdateAnchoredOrNot) {
    auto target = Add<UIWidget>("Target");
    target->SetDimensions(200, 100);
    auto widget = Add<UIWidget>("W");
    std::vector<std::string> journal;
    // Writing the width into the journal shows when the callback ran: 100 would mean before the
    // placement and 200 after it.
    widget->OnAnchorCallback = [&] { journal.push_back("script:" + std::to_string(widget->Width())); };
    widget->anchorUpdated.Add([&](uikit::UIRect&) { journal.push_back("toolkit"); });
    widget->UpdateAnchors();  // no anchor set
    // Anchors all four sides to the target with no offsets, so the next update gives the widget
    // the target's width of 200.
    widget->SetAnchor(target->Object(), 0, 0, 0, 0);
    widget->UpdateAnchors();
    // After the placement: the script sees the anchored width.
    EXPECT_EQ(journal, (std::vector<std::string>{"toolkit", "script:100", "toolkit", "script:200"}));
}

TEST_F(UIToolkitAdditionsTest, AScrollViewTellsItsOffsetFromTheDefaultPositionAfterEachMovementStep) {
    auto view = View("View", {0, -100, 400, 300}, ScrollMovement::Vertical);
    view->transform().localPosition = {0, 30, 0};
    // Anchored once: the default position stays put while the content moves.
    view->Panel()->updateAnchors = uikit::AnchorUpdate::OnStart;
    EXPECT_EQ(view->mDefaultPos, glm::vec3(0));  // read when it was created
    view->Panel()->UpdateAnchors();              // the panel's anchor update reads it again
    EXPECT_EQ(view->mDefaultPos, glm::vec3(0, 30, 0));
    view->SetDragEffect(static_cast<int>(DragEffect::Momentum));
    for (int i = 0; i < 10; ++i)
        Item("Row" + std::to_string(i), view->Object(), {0, -100.0f * static_cast<float>(i)}, {400, 100});
    Frame();
    EXPECT_TRUE(view->GetShouldMove());

    std::vector<glm::vec3> moves;
    int steps = 0;
    // Two notices are counted against each other: each movement step has to raise exactly one
    // mOnMove.
    view->mOnMove = [&](const glm::vec3& delta) { moves.push_back(delta); };
    view->afterMovementStep = [&](uikit::UIScrollView&) { ++steps; };
    d.Drag(Screen({0, 0}), Screen({0, 0}) + glm::vec2(0, 200), 5);
    Frame(3);
    // Asserted and not just expected, since back() on an empty vector below would be undefined.
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(static_cast<int>(moves.size()), steps);
    // The 30 is the default position's height, read by the anchor update above, so the notice
    // carries the offset from there.
    EXPECT_NEAR(moves.back().y, view->transform().localPosition.y - 30, 1e-4f);

    // A view that may not move (its empty content fits) tells nothing.
    auto still = View("Still", {0, 0, 400, 300}, ScrollMovement::Vertical);
    // With this flag a view whose content fits its area does not move, and a view without items
    // fits.
    still->disableDragIfFits = true;
    int stillMoves = 0;
    still->mOnMove = [&](const glm::vec3&) { ++stillMoves; };
    Frame(3);
    EXPECT_FALSE(still->GetShouldMove());
    EXPECT_EQ(stillMoves, 0);
}

TEST_F(UIToolkitAdditionsTest, MoveToTargetKeepsTheVerticalPositionAtZeroAndFinishesTheDragOnce) {
    auto view = View("View", {0, 0, 400, 300}, ScrollMovement::Horizontal);
    int finished = 0;
    view->onDragFinished.Add([&] { ++finished; });
    view->MoveToTarget({120, 40, 0});
    // The clip offset takes both parts of the target negated, while the transform keeps its height
    // at 0. No frame is needed for either.
    EXPECT_EQ(view->Panel()->ClipOffset(), glm::vec2(-120, -40));
    EXPECT_EQ(view->transform().localPosition, glm::vec3(120, 0, 0));
    EXPECT_EQ(finished, 1);
}

TEST_F(UIToolkitAdditionsTest, TheClipBottomTargetGrowsTheDrawnClipDownwardsOnly) {
    auto panel = ClippedPanel({10, 20, 400, 300});
    auto footer = Add<UIWidget>("Footer");
    footer->SetDimensions(100, 80);
    panel->SetClipBottomTarget(footer);
    EXPECT_EQ(panel->clipBottomOffset, 80);
    // The base clip reaches from 20 + 150 = 170 down to -130. Lowering the bottom by 80 gives
    // -210, a height of 380 and a centre of (170 - 210) / 2 = -20.
    EXPECT_EQ(panel->DrawClipRegion(), glm::vec4(10, -20, 400, 380));
    // The bottom of the clip before it grew, at -130. A point 70 lower is within the added 80, one
    // 90 lower is beyond it.
    const float bottom = 20 - 150;
    EXPECT_TRUE(panel->IsVisible(glm::vec3(10, bottom - 70, 0)));
    EXPECT_FALSE(panel->IsVisible(glm::vec3(10, bottom - 90, 0)));
    EXPECT_FALSE(panel->IsVisible(glm::vec3(10, 20 + 151, 0)));  // the top edge stays

    footer->SetDimensions(100, 20);  // followed every late update
    Frame();
    EXPECT_EQ(panel->clipBottomOffset, 20);
}

TEST_F(UIToolkitAdditionsTest, TheReboundRestrictionPinsSmallContentToTheAreaTop) {
    auto panel = ClippedPanel({0, 0, 400, 300});  // area top at 150
    struct Case {
        bool restrict;
        glm::vec2 min, max;
        glm::vec3 offset;
        bool pinned;
    };
    // The area is 400 by 300 about the origin. In the second case the content's top is at 50 and
    // rises by 150 - 50 = 100. In the third its left edge at -300 also needs 100 to reach -200. In
    // the last it is taller than the area, and its top at 100 moves up by 50.
    const Case cases[] = {
        {false, {-100, -100}, {100, 50}, {0, 0, 0}, false},     // inside: the toolkit leaves it
        {true, {-100, -100}, {100, 50}, {0, 100, 0}, true},     // shorter, top below: up to the top
        {true, {-300, -100}, {-150, 50}, {100, 100, 0}, true},  // horizontal part kept
        {true, {-100, -100}, {100, 150}, {0, 0, 0}, false},     // top at the area top already
        {true, {-300, -400}, {300, 100}, {0, 50, 0}, false},    // bigger both ways: the toolkit's answer
    };
    for (const auto& c : cases) {
        panel->RestrictRebound = c.restrict;
        // A marker value: it is zeroed when the content is pinned and left alone otherwise, so it
        // tells which path gave the offset. The panel serves all cases, so it is set again for
        // each.
        panel->pOldoffset = {5, 5};
        EXPECT_EQ(panel->CalculateConstrainOffset(c.min, c.max), c.offset) << c.min.x << "," << c.max.y;
        EXPECT_EQ(panel->pOldoffset, c.pinned ? glm::vec2(0) : glm::vec2(5, 5));
    }
}

TEST_F(UIToolkitAdditionsTest, ResettingAVerticalPanelMovesItByTheClipCentre) {
    auto panel = ClippedPanel({15, -60, 400, 300});
    panel->transform().localPosition = {7, 100, 3};
    panel->SetClipOffset({4, 9});
    panel->ResetVerticalPanel();
    // The height becomes 100 - 60 = 40. The clip's x of 15 is not added, so x stays 7, and z is
    // set to 0.
    EXPECT_EQ(panel->transform().localPosition, glm::vec3(7, 40, 0));
    // The clip keeps its size while its centre and its offset go back to zero.
    EXPECT_EQ(panel->BaseClipRegion(), glm::vec4(0, 0, 400, 300));
    EXPECT_EQ(panel->ClipOffset(), glm::vec2(0));
}

class TypewriterPauseTest : public UikitFixture {
protected:
    // The typewriter works on the label of its own object, which is why both are added to one. The
    // label member follows the latest call, so a second typewriter in a test replaces it.
    std::shared_ptr<UITypewriter> Typewriter(const std::string& text) {
        auto object = Make("Typed");
        label = object->AddComponent<uikit::UILabel>();
        label->SetText(text);
        auto typewriter = object->AddComponent<UITypewriter>();
        typewriter->SetCharsPerSecond(10);
        typewriter->SetFadeInTime(0.5f);
        typewriter->onPaused.push_back([this] { ++paused; });
        return typewriter;
    }
    std::shared_ptr<uikit::UILabel> label;
    int paused = 0;
};

TEST_F(TypewriterPauseTest, TypingStopsAtTheArmedLineBreakUntilResumed) {
    auto typewriter = Typewriter("a\nb\nc");
    // The breaks stand at 1 and 3, so two lines from the start end at 3. The offset is returned at
    // once, before any typing.
    EXPECT_EQ(typewriter->SetPauseOffset(0, 2), 3);
    EXPECT_TRUE(typewriter->mAutoPause);
    d.PumpFrames(20, 0.05);
    EXPECT_EQ(typewriter->typingOffset(), 3);
    EXPECT_TRUE(typewriter->isPause());
    // The pause is complete only when the characters already typed have faded in, so no fade is
    // left over.
    EXPECT_TRUE(typewriter->fades().empty());
    // Offset 3 shows the characters 0 to 2; the break at 3 itself is not part of the text yet.
    EXPECT_EQ(label->text(), "a\nb");
    EXPECT_EQ(paused, 1);

    // Disarms the pause and resumes typing in one call. The two seconds that follow are ample for
    // the rest.
    typewriter->CloseAutoPause();
    EXPECT_FALSE(typewriter->isPause());
    d.PumpFrames(40, 0.05);
    EXPECT_EQ(label->text(), "a\nb\nc");
    EXPECT_FALSE(typewriter->isActive());
    EXPECT_EQ(paused, 1);
}

TEST_F(TypewriterPauseTest, FinishingToAnOffsetShowsItAndStaysPaused) {
    auto typewriter = Typewriter("a\nb\nc");
    d.PumpFrames(1, 0.05);
    typewriter->FinishToOffset(4);
    EXPECT_EQ(typewriter->typingOffset(), 4);
    EXPECT_TRUE(typewriter->isPause());
    // This pause comes from the call itself and not from an armed line break, so there is nothing
    // armed to report.
    EXPECT_FALSE(typewriter->mAutoPause);
    EXPECT_EQ(label->text(), "a\nb\n");
    // Half a second would be time for five characters at ten a second, so an unchanged offset
    // proves the pause holds.
    d.PumpFrames(10, 0.05);
    EXPECT_EQ(typewriter->typingOffset(), 4);

    typewriter->Finish();
    EXPECT_FALSE(typewriter->isPause());
    EXPECT_EQ(label->text(), "a\nb\nc");
    // Armed again so that the reset below has something to clear.
    typewriter->SetPauseOffset(0, 1);
    typewriter->ResetToBeginning();
    EXPECT_FALSE(typewriter->isPause());
    EXPECT_FALSE(typewriter->mAutoPause);
}

TEST_F(TypewriterPauseTest, ThePauseOffsetCountsOnFromTheStartAndAlwaysEnds) {
    auto typewriter = Typewriter("a\nb\nc");
    struct Case {
        int start, lines, offset;
    };
    // The breaks are at 1 and 3, and counting goes round them: from 2 the next is 3, from 9 there
    // is none and it starts over at 1. The huge count is odd, so it lands on the first of the two.
    const Case cases[] = {
        {0, 1, 1},       {0, 0, 1},  // below 1: the first break
        {2, 1, 3},       {9, 1, 1},  // none after: counted from the start
        {3, 3, 3},                   // one after (3), then 1, then 3 again
        {-5, 2, 3},                  // a negative start counts from 0
        {0, 1000001, 1},             // far more than the text holds: still ends
    };
    for (const auto& c : cases)
        EXPECT_EQ(typewriter->SetPauseOffset(c.start, c.lines), c.offset) << c.start << "/" << c.lines;
    auto plain = Typewriter("abc");
    EXPECT_EQ(plain->SetPauseOffset(0, 1), 3);  // no break: the length
}

TEST_F(UIToolkitAdditionsTest, ATurnedSimpleSpriteTakesTheRotatedTextureCorners) {
    auto atlas = Atlas("A", 100, 100, {SpriteData("s", 0, 0, 50, 100)});
    auto sprite = Sprite("S", nullptr, atlas, "s");
    sprite->SetDimensions(50, 100);
    std::vector<glm::vec3> verts;
    std::vector<glm::vec2> uvs, plain;
    std::vector<glm::vec4> cols;
    // The sprite is filled unturned first and its corners are taken from that, so the expectation
    // does not repeat the atlas arithmetic.
    sprite->OnFill(verts, plain, cols);
    ASSERT_EQ(plain.size(), 4u);
    // Vertices 0 and 2 are opposite corners, so together they give all four edges.
    const float left = plain[0].x, bottom = plain[0].y, right = plain[2].x, top = plain[2].y;
    sprite->bRotate90 = true;
    verts.clear();
    cols.clear();
    sprite->OnFill(verts, uvs, cols);
    // The vertices keep their places and each takes the texture corner one step further round,
    // beginning at the top left.
    EXPECT_EQ(uvs, (std::vector<glm::vec2>{{left, top}, {right, top}, {right, bottom}, {left, bottom}}));
}

TEST_F(UIToolkitAdditionsTest, TheInputTellsEverySelectionChange) {
    auto input = Add<uikit::UIInput>("Input");
    std::vector<bool> told;
    input->OnInputSelected = [&](bool selected) { told.push_back(selected); };
    input->SetSelected(true);
    // Selecting what is already selected is no change, so it adds nothing to the list.
    input->SetSelected(true);
    input->SetSelected(false);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace uikittest
