// Recycling lists: items that leave the clip area wrap to the other end
// and report their new real index; limits keep them and make the view
// restrict; culling spares a pressed item; bad item sizes stop wrapping.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/uikit/UIRecyclingList.h"
#include "uikit/ScrollFixture.h"

namespace uikittest {
namespace {

using uikit::UIRecyclingList;

struct Report {
    std::string name;
    int wrap;
    int real;
    bool operator==(const Report&) const = default;
};

class UIRecyclingListTest : public ScrollFixture {
protected:
    // Five 100-unit rows under a view showing 300 units; the list sits 200
    // above the clip centre, so the centre starts on the third item.
    std::shared_ptr<UIRecyclingList> List(uikit::ScrollMovement movement = uikit::ScrollMovement::Vertical,
                                          float clipHeight = 300) {
        view = View("View", {0, 0, 400, clipHeight}, movement);
        auto object = Make("List", view->Object());
        object->transform().localPosition = {0, 200, 0};
        for (int i = 0; i < 5; ++i) Item("Item" + std::to_string(i), object.get(), {0, 0}, {400, 100});
        auto list = object->AddComponent<UIRecyclingList>();
        list->onInitializeItem = [this](host::SceneObject* item, int wrap, int real) {
            reports.push_back({item->Name(), wrap, real});
        };
        return list;
    }
    static float Y(host::Transform* t) { return t->localPosition.y; }

    std::shared_ptr<uikit::UIScrollView> view;
    std::vector<Report> reports;
};

TEST_F(UIRecyclingListTest, StartingLaysTheItemsOutAndReportsEachOnce) {
    auto list = List();
    Frame();
    ASSERT_EQ(list->Children().size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(Y(list->Children()[static_cast<size_t>(i)]), -100.0f * static_cast<float>(i));
    // Laid out, then the first wrap pass reports the items that stayed.
    ASSERT_EQ(reports.size(), 10u);
    EXPECT_EQ(reports[4], (Report{"Item4", 4, -4}));
    EXPECT_EQ(reports[9], (Report{"Item4", 4, -4}));
    EXPECT_FALSE(list->FirstTime());
    EXPECT_FALSE(list->Horizontal());
}

TEST_F(UIRecyclingListTest, ScrollingUpByOneItemMovesTheTopItemToTheBottom) {
    auto list = List();
    Frame();
    reports.clear();
    view->MoveRelative({0, 100, 0});
    host::Transform* top = list->Children()[0];
    EXPECT_FLOAT_EQ(Y(top), -500);
    EXPECT_EQ(reports, (std::vector<Report>{{"Item0", 0, -5}}));
    EXPECT_FALSE(view->restrictWithinPanel);
    // The others stay and are not reported again.
    EXPECT_FLOAT_EQ(Y(list->Children()[1]), -100);
}

TEST_F(UIRecyclingListTest, WithLimitsTheItemStaysAndTheViewRestricts) {
    auto list = List();
    list->minIndex = -4;
    list->maxIndex = 0;
    Frame();
    reports.clear();
    view->MoveRelative({0, 100, 0});
    EXPECT_FLOAT_EQ(Y(list->Children()[0]), 0);
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(view->restrictWithinPanel);
    // Back in range, the view no longer restricts.
    view->MoveRelative({0, -100, 0});
    EXPECT_FALSE(view->restrictWithinPanel);
}

TEST_F(UIRecyclingListTest, ScrollingDownWrapsTheBottomItemToTheTopWithAPositiveIndex) {
    auto list = List();
    Frame();
    reports.clear();
    view->MoveRelative({0, -100, 0});
    EXPECT_FLOAT_EQ(Y(list->Children()[4]), 100);
    EXPECT_EQ(reports, (std::vector<Report>{{"Item4", 4, 1}}));
}

TEST_F(UIRecyclingListTest, AListWithoutAScrollViewDoesNothingOnStart) {
    auto panelObject = Make("Panel", root->Object());
    panelObject->AddComponent<uikit::UIPanel>();
    auto object = Make("List", panelObject.get());
    for (int i = 0; i < 3; ++i) {
        auto item = Make("Item" + std::to_string(i), object.get());
        item->transform().localPosition = {7, 7, 0};
    }
    auto list = object->AddComponent<UIRecyclingList>();
    int calls = 0;
    list->onInitializeItem = [&](host::SceneObject*, int, int) { ++calls; };
    Frame(2);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(list->Children().empty());
    EXPECT_EQ(object->transform().GetChild(2)->transform().localPosition, glm::vec3(7, 7, 0));
    EXPECT_FALSE(list->CacheScrollView());
}

TEST_F(UIRecyclingListTest, AnUnrestrictedViewIsNoListForIt) {
    auto list = List(uikit::ScrollMovement::Unrestricted);
    Frame();
    EXPECT_FALSE(list->CacheScrollView());
    EXPECT_TRUE(reports.empty());
}

TEST_F(UIRecyclingListTest, AnItemSizeOfZeroIsRefusedAndADirectOneStopsWrappingWithOneWarning) {
    auto list = List();
    Frame();
    EXPECT_THROW(list->SetItemSize(0), std::invalid_argument);
    EXPECT_THROW(list->SetItemSize(-5), std::invalid_argument);
    EXPECT_EQ(list->itemSize, 100);
    list->itemSize = 0;
    reports.clear();
    d.ClearLogs();
    view->MoveRelative({0, 100, 0});
    view->MoveRelative({0, 100, 0});
    EXPECT_TRUE(reports.empty());
    EXPECT_FLOAT_EQ(Y(list->Children()[0]), 0);
    EXPECT_EQ(d.CountLogs(host::LogType::Warning), 1u);
}

TEST_F(UIRecyclingListTest, CullingHidesItemsOutsideTheClipAreaButSparesAPressedOne) {
    // A view 100 high: with an item's margin it sees from -350 to -50.
    auto list = List(uikit::ScrollMovement::Vertical, 100);
    Frame();
    auto active = [&] {
        std::vector<bool> out;
        for (auto* t : list->Children()) out.push_back(t->Owner()->ActiveSelf());
        return out;
    };
    EXPECT_EQ(active(), (std::vector<bool>{false, true, true, true, false}));

    // Item2, in the clip centre and held by a finger, leaves the seen
    // range but stays shown.
    d.Host().Input().InjectTouchDown(0, Screen({0, 0}));
    Frame();
    ASSERT_EQ(uikit::UIEventCamera::pressedObject(), list->Children()[2]->Owner());
    view->MoveRelative({0, 200, 0});
    EXPECT_FLOAT_EQ(Y(list->Children()[0]), -500);
    EXPECT_FLOAT_EQ(Y(list->Children()[1]), -600);
    EXPECT_EQ(active(), (std::vector<bool>{true, false, true, true, true}));
    d.Host().Input().InjectTouchUp(0, Screen({0, 0}));
    Frame();
    view->MoveRelative({0, 0.5f, 0});
    EXPECT_FALSE(list->Children()[2]->Owner()->ActiveSelf());
}

}  // namespace
}  // namespace uikittest
