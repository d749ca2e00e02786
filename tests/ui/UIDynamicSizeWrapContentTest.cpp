// The recycling list of items of unequal sizes: its layout, one recycling
// pass per clip move, and the rings it refuses to drive.
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <spdlog/sinks/ostream_sink.h>

#include "framework/LMDebuger.h"
#include "platform/host/SceneObject.h"
#include "platform/host/Transform.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIWidget.h"
#include "ui/UIDynamicSizeWrapContent.h"
#include "uikit/UikitFixture.h"

namespace uitest {
namespace {

using FrameWork::UIDynamicSizeWrapContent;
using uikit::Pivot;
using Update = std::tuple<std::string, int, int>;  // item, child index, data index

// Exercises a list that reuses a fixed set of children for a longer run of data by moving the
// child at one end to the other. Build makes a clipped panel with a scroll view and puts the list
// and its children below it. A test then calls Init or InitWithScrollToTarget, and each
// SetClipOffset drives one pass at once, with no frame in between. The list reports what it reuses
// through onInitializeItem, which fills `updates`. Positions and Indices read the result back, and
// the scroll view's restrictWithinPanel tells whether the last pass was refused a step.
class UIDynamicSizeWrapContentTest : public uikittest::UikitFixture {
protected:
    void SetUp() override {
        FrameWork::LMDebuger::SetSink(std::make_shared<spdlog::sinks::ostream_sink_mt>(logged));
    }
    // The sink writes into `logged` by reference, so it has to be taken away before the fixture
    // and its stream are destroyed.
    void TearDown() override { FrameWork::LMDebuger::SetSink(nullptr); }

    // A scroll view whose clip area is `view` long on the list's axis, and
    // a list below it with one widget child per size, in sibling order.
    void Build(Pivot pivot, bool horizontal, std::vector<int> sizes, float view) {
        auto object = Make("View");
        panel = object->AddComponent<uikit::UIPanel>();
        panel->SetClipping(uikit::Clipping::SoftClip);
        // The region is a centre and a size, so with a view of 300 the clip runs from -150 to 150
        // until an offset moves it.
        panel->SetBaseClipRegion(horizontal ? glm::vec4(0, 0, view, 100) : glm::vec4(0, 0, 100, view));
        scroll = object->AddComponent<uikit::UIScrollView>();
        scroll->SetMovement(horizontal ? 0 : 1);
        scroll->contentPivot = pivot;
        auto listObject = Make("List", object.get());
        for (size_t i = 0; i < sizes.size(); ++i) {
            // `items` is only ever appended to, so a test that builds more than once must clear it
            // first or the indices would still reach the earlier list's children.
            auto widget = Add<uikit::UIWidget>("Item" + std::to_string(i), listObject.get());
            widget->SetDimensions(horizontal ? sizes[i] : 50, horizontal ? 50 : sizes[i]);
            items.push_back(widget->ObjectPtr());
        }
        list = listObject->AddComponent<UIDynamicSizeWrapContent>();
        // The update is recorded before `resize` runs. A test can thus change an item's size
        // inside the callback, which is where the list has to notice it.
        list->onInitializeItem = [this](host::SceneObject* item, int index, int data) {
            updates.emplace_back(item->Name(), index, data);
            if (resize) resize(item, data);
        };
    }
    float Along(size_t i, int axis) const { return items[i]->transform().localPosition[axis]; }
    std::vector<float> Positions(int axis) const {
        std::vector<float> out;
        for (size_t i = 0; i < items.size(); ++i) out.push_back(Along(i, axis));
        return out;
    }
    // The order is first and last data index, then first and last child index. After one forward
    // step over five children it reads 1, 5, 1, 0: data 1 to 5 are shown, and the ring now starts
    // at child 1 and ends at child 0.
    std::vector<int> Indices() const {
        return {list->m_CurStartIndex, list->m_CurEndIndex, list->m_CurStartItemIndex,
                list->m_CurEndItemIndex};
    }

    std::ostringstream logged;
    std::shared_ptr<uikit::UIPanel> panel;
    std::shared_ptr<uikit::UIScrollView> scroll;
    std::shared_ptr<UIDynamicSizeWrapContent> list;
    std::vector<host::ObjectPtr> items;
    std::vector<Update> updates;
    std::function<void(host::SceneObject*, int)> resize;
};

// One row of the pass table. `move` is the absolute clip offset, not a change to it, and `updates`
// and `indices` are read after that single move.
struct PassCase {
    const char* name;
    Pivot pivot;
    bool horizontal;
    std::vector<int> sizes;
    float view;
    int minIndex, maxIndex;
    glm::vec2 move;
    std::vector<float> laidOut;  // after Init
    std::vector<float> after;    // after the move
    std::vector<Update> updates;
    std::vector<int> indices;  // start, end, start item, end item after the move
    bool restrictAfter;
};

TEST_F(UIDynamicSizeWrapContentTest, OnePassPerClipMove) {
    // In the first row the offset of 250 puts the clip at 100 to 400. The end child stands at 400,
    // so child 0 goes behind it to 400 + 100 = 500 and takes data 5. The second row differs only
    // in its maximum of 4, which refuses data 5. With both bounds 0, as in the other rows, data
    // beyond 0 is still accepted. The top row steps by each child's own height: -200 - 100 = -300.
    const std::vector<PassCase> cases = {
        {"left, the end child inside the far edge: the start child goes to the end",
         Pivot::Left,
         true,
         {100, 100, 100, 100, 100},
         300,
         0,
         0,
         {250, 0},
         {0, 100, 200, 300, 400},
         {500, 100, 200, 300, 400},
         {{"Item0", 0, 5}},
         {1, 5, 1, 0},
         false},
        {"left at the last data item: the forward step is refused",
         Pivot::Left,
         true,
         {100, 100, 100, 100, 100},
         300,
         0,
         4,
         {250, 0},
         {0, 100, 200, 300, 400},
         {0, 100, 200, 300, 400},
         {},
         {0, 4, 0, 4},
         true},
        {"top with unequal heights: a forward step, no backward step, still restricted",
         Pivot::Top,
         false,
         {80, 120, 100},
         200,
         0,
         0,
         {0, -150},
         {0, -80, -200},
         {-300, -80, -200},
         {{"Item0", 0, 3}},
         {1, 3, 1, 0},
         true},
        {"right mirrors left towards -x",
         Pivot::Right,
         true,
         {100, 100, 100, 100, 100},
         300,
         0,
         0,
         {-250, 0},
         {0, -100, -200, -300, -400},
         {-500, -100, -200, -300, -400},
         {{"Item0", 0, 5}},
         {1, 5, 1, 0},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both vectors belong to the fixture and would otherwise carry the previous row's children
        // and updates into this one.
        items.clear();
        updates.clear();
        Build(c.pivot, c.horizontal, c.sizes, c.view);
        list->minIndex = c.minIndex;
        list->maxIndex = c.maxIndex;
        const int axis = c.horizontal ? 0 : 1;
        list->Init(static_cast<int>(c.sizes.size()));
        EXPECT_EQ(Positions(axis), c.laidOut);
        EXPECT_EQ(Indices(), (std::vector<int>{0, static_cast<int>(c.sizes.size()) - 1, 0,
                                               static_cast<int>(c.sizes.size()) - 1}));
        EXPECT_TRUE(updates.empty());
        // The flag starts as the opposite of what is expected, so the check below passes only if
        // the pass really wrote it.
        scroll->restrictWithinPanel = !c.restrictAfter;
        panel->SetClipOffset(c.move);
        EXPECT_EQ(Positions(axis), c.after);
        EXPECT_EQ(updates, c.updates);
        EXPECT_EQ(Indices(), c.indices);
        EXPECT_EQ(scroll->restrictWithinPanel, c.restrictAfter);
        // On the other axis the children have to stay at 0, both through the layout and through
        // the step.
        for (const auto& item : items) EXPECT_EQ(item->transform().localPosition[1 - axis], 0.0f);
    }
}

TEST_F(UIDynamicSizeWrapContentTest, ChildrenThatFitTheViewNeverRecycle) {
    // Three children of 100 fill the view of 300 exactly, and that still counts as fitting. The
    // flag is cleared first to show that the moves leave it alone too, unlike a refused step,
    // which sets it.
    Build(Pivot::Left, true, {100, 100, 100}, 300);
    scroll->restrictWithinPanel = false;
    list->Init(3);
    panel->SetClipOffset({250, 0});
    panel->SetClipOffset({-250, 0});
    EXPECT_EQ(Positions(0), (std::vector<float>{0, 100, 200}));
    EXPECT_TRUE(updates.empty());
    EXPECT_FALSE(scroll->restrictWithinPanel);
}

TEST_F(UIDynamicSizeWrapContentTest, ABackwardStepMakesUpForTheItemsNewSize) {
    Build(Pivot::Left, true, {100, 100, 100, 100, 100}, 300);
    list->Init(5);
    panel->SetClipOffset({250, 0});  // child 0 to 500, data 5
    // Showing data 0 again makes the item 150 wide.
    resize = [](host::SceneObject* item, int data) {
        if (data == 0) item->GetComponent<uikit::UIWidget>()->SetWidth(150);
    };
    // Drops the record of the forward step, leaving only the backward one to compare.
    updates.clear();
    panel->SetClipOffset({50, 0});  // the start child (child 1 at 100) is past the near edge
    EXPECT_EQ(updates, (std::vector<Update>{{"Item0", 0, 0}}));
    // 500 - 500 + (100 - 150): the grown item ends where child 1 starts.
    EXPECT_EQ(Along(0, 0), -50.0f);
    EXPECT_EQ(Indices(), (std::vector<int>{0, 4, 0, 4}));
    EXPECT_FALSE(scroll->restrictWithinPanel);
}

TEST_F(UIDynamicSizeWrapContentTest, LayoutFollowsTheContentPivot) {
    const std::vector<std::tuple<Pivot, bool, std::vector<float>>> cases = {
        {Pivot::Bottom, false, {0, 80, 200}},
        {Pivot::Top, false, {0, -80, -200}},
        {Pivot::Center, false, {0, 7, 7}},  // no direction: the others keep their places
    };
    for (const auto& [pivot, horizontal, expected] : cases) {
        SCOPED_TRACE(static_cast<int>(pivot));
        items.clear();
        Build(pivot, horizontal, {80, 120, 100}, 100);
        // The places are away from 0 on both axes, which tells a child the layout has put
        // somewhere from one it never touched. With the centre pivot only the first child is set
        // to 0.
        for (auto& item : items) item->transform().localPosition = {3, 7, 0};
        list->SortBasedOnScrollMovement();
        EXPECT_EQ(Positions(1), expected);
        EXPECT_EQ(Along(1, 0), pivot == Pivot::Center ? 3.0f : 0.0f);
    }
}

TEST_F(UIDynamicSizeWrapContentTest, ScrollToTargetKeepsThePlacesAndTakesTheDataRange) {
    Build(Pivot::Left, true, {100, 100, 100, 100, 100}, 300);
    // Off the axis too: a layout from 0 would put them back on it.
    for (size_t i = 0; i < items.size(); ++i)
        items[i]->transform().localPosition = {100.0f * static_cast<float>(i), 5, 0};
    // 10 and 14 say which data the five children show now. They are no limit: the move below goes
    // on to data 15.
    list->InitWithScrollToTarget(5, 10, 14);
    EXPECT_EQ(Positions(1), (std::vector<float>(5, 5.0f)));
    EXPECT_TRUE(updates.empty());
    EXPECT_EQ(Indices(), (std::vector<int>{10, 14, 0, 4}));
    EXPECT_FALSE(list->FirstTime());
    panel->SetClipOffset({250, 0});
    EXPECT_EQ(updates, (std::vector<Update>{{"Item0", 0, 15}}));
    EXPECT_EQ(Along(0, 0), 500.0f);
}

TEST_F(UIDynamicSizeWrapContentTest, InitTakesOverThePanelsClipMoves) {
    Build(Pivot::Left, true, {100, 100, 100, 100, 100}, 300);
    int other = 0;
    // This handler is added before Init and must no longer be called afterwards, because Init
    // replaces the panel's handlers instead of joining them.
    panel->onClipMove.Add([&](uikit::UIPanel&) { ++other; });
    list->Init(5);
    panel->SetClipOffset({250, 0});
    EXPECT_EQ(other, 0);
    EXPECT_EQ(Along(0, 0), 500.0f);
}

TEST_F(UIDynamicSizeWrapContentTest, IdleWithoutInitOrWithoutAUsableScrollView) {
    // Started by the host but never initialised: nothing moves.
    Build(Pivot::Left, true, {100, 100, 100, 100, 100}, 300);
    for (auto& item : items) item->transform().localPosition = {9, 9, 0};
    Frame(3);
    panel->SetClipOffset({250, 0});
    EXPECT_EQ(Positions(0), (std::vector<float>(5, 9.0f)));
    EXPECT_TRUE(list->FirstTime());

    // Unrestricted movement: Init and the rest do nothing.
    scroll->SetMovement(2);
    list->Init(5);
    list->InitWithScrollToTarget(5, 1, 5);
    list->SortBasedOnScrollMovement();
    list->WrapContent();
    EXPECT_EQ(Positions(0), (std::vector<float>(5, 9.0f)));
    EXPECT_EQ(list->m_MaxItemCount, 0);
    EXPECT_TRUE(updates.empty());

    // No scroll view at all.
    d.Host().DestroyImmediate(scroll.get());
    list->Init(5);
    EXPECT_EQ(Positions(0), (std::vector<float>(5, 9.0f)));
}

TEST_F(UIDynamicSizeWrapContentTest, ARingThatCannotAddressTheChildrenIsLoggedAndNeverSteps) {
    // With five children, 0 and -1 leave no ring at all and 6 would ask for a child that isn't
    // there. The children are still laid out, but no step is taken in either direction.
    for (int count : {0, -1, 6}) {
        SCOPED_TRACE(count);
        items.clear();
        updates.clear();
        logged.str("");
        Build(Pivot::Left, true, {100, 100, 100, 100, 100}, 300);
        list->Init(count);
        EXPECT_NE(logged.str().find("the item count " + std::to_string(count)), std::string::npos)
            << logged.str();
        // Emptied after Init's message, so the last check sees only what the two moves log.
        logged.str("");
        scroll->restrictWithinPanel = false;
        panel->SetClipOffset({250, 0});
        panel->SetClipOffset({-50, 0});
        EXPECT_EQ(Positions(0), (std::vector<float>{0, 100, 200, 300, 400}));
        EXPECT_TRUE(updates.empty());
        // Each refused step turns the restriction on, which is why it was switched off before the
        // moves.
        EXPECT_TRUE(scroll->restrictWithinPanel);
        EXPECT_EQ(logged.str(), "");  // once, at Init
    }
}

}  // namespace
}  // namespace uitest
