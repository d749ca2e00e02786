// The story book carousel on the host: four slots, items sliding by their
// position tweens on the host clock, fade callbacks, and the input block
// seen as the layer of the window's panel.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "StoryMapFixture.h"
#include "platform/uikit/UITweenPosition.h"
#include "story/StoryBookListItem.h"
#include "story/StoryBookListView.h"

namespace storytest {
namespace {

using Lumara::StoryBookListItem;
using Lumara::StoryBookListView;

// Slides a carousel of four books through four slots and checks slots, data IDs, tweens, fades and
// the panel's layer frame by frame. An item's PosID is an index into these positions, and slot 1
// is the centre. Most tests begin with Center(), which puts the items in known slots and empties
// the fade record. A slide lasts two frames; until it ends the window sits on the layer that takes
// no input, so the number of frames run before each check matters.
const glm::vec3 kSlots[] = {{-200, 0, 0}, {0, 0, 0}, {200, 0, 0}, {400, 50, 0}};

nlohmann::json ItemJson(int dataID) {
    // The tween starts disabled, so an item stays still until it is moved. The name keeps the
    // first ID: "B7" is still "B7" after a move has given the item DataID 11.
    return {{"name", "B" + std::to_string(dataID)},
            {"components",
             {{{"type", "UITweenPosition"}, {"enabled", false}},
              {{"type", "StoryBookListItem"}, {"DataID", dataID}}}}};
}

class StoryBookTest : public StoryMapFixture {
protected:
    void SetUp() override {
        StoryMapFixture::SetUp();
        nlohmann::json slots = nlohmann::json::array();
        // The slot objects stand exactly at kSlots, so item positions can be compared with that
        // array directly.
        for (int i = 0; i < 4; ++i)
            slots.push_back(
                {{"name", std::to_string(i)}, {"position", {kSlots[i].x, kSlots[i].y, kSlots[i].z}}});
        nlohmann::json children = {{{"name", "Slots"}, {"children", slots}}};
        for (int id : {4, 5, 6, 7}) children.push_back(ItemJson(id));
        window =
            Build({{"name", "Window"},
                   {"layer", Layer("Sivrel")},
                   {"components", {{{"type", "UIPanel"}}}},
                   {"children",
                    {{{"name", "Book"},
                      {"layer", Layer("Sivrel")},
                      {"components",
                       {{{"type", "StoryBookListView"},
                         {"Duration", 0.5},
                         {"MinID", 2},
                         {"MaxID", 9},
                         {"Positions", {"Book/Slots/0", "Book/Slots/1", "Book/Slots/2", "Book/Slots/3"}}}}},
                      {"children", children}}}}});
        book = At<StoryBookListView>(window, "Book");
        for (int id : {4, 5, 6, 7}) {
            auto item = At<StoryBookListItem>(window, "Book/B" + std::to_string(id));
            // The ID is captured by value, so a fade is reported under the item's first ID even if
            // its DataID has changed since.
            item->OnFadeIn = [this, id] { fades.push_back("in " + std::to_string(id)); };
            item->OnFadeOut = [this, id] { fades.push_back("out " + std::to_string(id)); };
            items.push_back(item);
        }
    }
    int Layer(const char* name) { return Host().LayerTable().NameToLayer(name); }
    // Items 4, 5, 6, 7 in slots 2, 1, 0, 3.
    void Center() {
        // Slots count down as IDs go up, wrapping at four: with 5 in slot 1, item 4 gets slot 2,
        // item 6 slot 0, and item 7 would get -1, which becomes 3.
        book->CenterOn(items[1]);
        fades.clear();
    }

    host::ObjectPtr window;
    std::shared_ptr<StoryBookListView> book;
    std::vector<std::shared_ptr<StoryBookListItem>> items;  // DataID 4, 5, 6, 7
    std::vector<std::string> fades;
};

TEST_F(StoryBookTest, ItemsTakeTheViewsDurationAndCenteringPutsThemInSlotsAtOnce) {
    // The range is the difference 9 - 2, one less than the number of IDs from MinID to MaxID.
    EXPECT_EQ(book->IdRange(), 7);
    for (const auto& item : items) {
        EXPECT_EQ(item->ListView(), book);
        EXPECT_FLOAT_EQ(item->PositionTween()->Duration(), 0.5f);
    }
    Center();
    const int expected[] = {2, 1, 0, 3};
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->PosID, expected[i]) << items[i]->DataID;
        EXPECT_EQ(items[i]->transform().localPosition, kSlots[expected[i]]) << items[i]->DataID;
    }
    EXPECT_EQ(book->Items().size(), 4u);
    EXPECT_TRUE(fades.empty());
    // Centering another book counts from it: 7 in the centre, 6 below, 4 above.
    book->CenterOn(items[3]);
    EXPECT_EQ(items[3]->PosID, 1);
    EXPECT_EQ(items[2]->PosID, 2);
    EXPECT_EQ(items[0]->PosID, 0);
    EXPECT_EQ(items[1]->PosID, 3);
}

TEST_F(StoryBookTest, MovesSlideEveryItemOneSlotAndWrapTheEndItemWithTheNextBooks) {
    struct Case {
        bool right;
        int slots[4];  // of items 4, 5, 6, 7 afterwards
        int dataIDs[4];
        int jumper;  // index of the item that jumps
        std::vector<std::string> fades;
    };
    // A right move adds one to each slot and a left move takes one away, wrapping at the ends.
    // Going right, item 7 wraps from slot 3 to 0; going left, item 6 wraps from 0 to 3. In both
    // cases the wrapped item's DataID grows by four, to 11 or 10. The item entering slot 1 fades
    // in and item 5, leaving it, fades out.
    const Case cases[] = {
        {true, {3, 2, 1, 0}, {4, 5, 6, 11}, 3, {"in 6", "out 5"}},
        {false, {1, 0, 3, 2}, {4, 5, 10, 7}, 2, {"in 4", "out 5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.right ? "right" : "left");
        Center();
        std::vector<glm::vec3> before;
        for (const auto& item : items) before.push_back(item->transform().localPosition);
        c.right ? book->MoveRight() : book->MoveLeft();
        // Sorted because the order in which the two fades are called is not part of the check; the
        // expected lists are written in sorted order.
        std::sort(fades.begin(), fades.end());
        EXPECT_EQ(fades, c.fades);
        // The panel takes no input while the books slide.
        EXPECT_EQ(window->Layer(), Layer("Sivrel_NoEvent"));
        EXPECT_TRUE(book->InputBlocked());
        for (size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(items[i]->Name());
            EXPECT_EQ(items[i]->PosID, c.slots[i]);
            EXPECT_EQ(items[i]->DataID, c.dataIDs[i]);
            auto tween = items[i]->PositionTween();
            if (static_cast<int>(i) == c.jumper) {
                // The wrapping item is set down in its new slot at once with its tween off, so it
                // does not slide across the other books.
                EXPECT_EQ(items[i]->transform().localPosition, kSlots[c.slots[i]]);
                EXPECT_FALSE(tween->Enabled());
            } else {
                EXPECT_TRUE(tween->Enabled());
                EXPECT_EQ(tween->from, before[i]);
                EXPECT_EQ(tween->to, kSlots[c.slots[i]]);
                // No frame has run since the move, so the tween is still at its start and the item
                // has not left its old place.
                EXPECT_FLOAT_EQ(tween->TweenFactor(), 0.0f);
                EXPECT_EQ(items[i]->transform().localPosition, before[i]);
            }
        }
        // The 0.5 of the slide takes two frames: after the first the block still holds, after the
        // second it is lifted and the items stand in their slots.
        Frames(1);
        EXPECT_EQ(window->Layer(), Layer("Sivrel_NoEvent"));
        Frames(1);
        EXPECT_EQ(window->Layer(), Layer("Sivrel"));
        // An item under the panel is checked as well, since the layer has to be right below the
        // window too.
        EXPECT_EQ(book->Object()->FindChild("B5")->Layer(), Layer("Sivrel"));
        EXPECT_FALSE(book->InputBlocked());
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(items[i]->transform().localPosition, kSlots[c.slots[i]]) << items[i]->Name();
        // Center() works out slots from the DataIDs, so the wrapped item's new ID is put back
        // before the next case.
        for (size_t i = 0; i < items.size(); ++i) items[i]->DataID = 4 + static_cast<int>(i);
    }
}

TEST_F(StoryBookTest, SlotsOutsideThePositionsRaiseAndChangeNothing) {
    Center();
    auto item = items[1];
    // Valid slots are 0 to 3: the values lie just below, just above and far beyond them.
    for (int slot : {-1, 4, 100}) {
        SCOPED_TRACE(slot);
        EXPECT_THROW(item->MoveTo(slot), std::out_of_range);
        EXPECT_EQ(item->PosID, 1);
        EXPECT_FALSE(item->PositionTween()->Enabled());
        // The new item has no parent and PosID 0, so the checks below show that a refused AddChild
        // neither attaches nor places it.
        auto loose = Build(ItemJson(20));
        EXPECT_THROW(book->AddChild(loose->GetComponent<StoryBookListItem>(), slot, 20), std::out_of_range);
        EXPECT_EQ(loose->transform().Parent(), nullptr);
        EXPECT_EQ(loose->GetComponent<StoryBookListItem>()->PosID, 0);
    }
    // An item already outside the slots stops a move before anything moves.
    items[0]->PosID = 7;
    EXPECT_THROW(book->MoveRight(), std::out_of_range);
    EXPECT_THROW(book->MoveLeft(), std::out_of_range);
    // These are the things a half-finished move would have touched: the centre item's slot, the
    // wrapping item's ID, the input block and the fades.
    EXPECT_EQ(items[1]->PosID, 1);
    EXPECT_EQ(items[3]->DataID, 7);
    EXPECT_EQ(window->Layer(), Layer("Sivrel"));
    EXPECT_TRUE(fades.empty());
}

TEST_F(StoryBookTest, AddChildRepositionSortAndMoveBack) {
    auto loose = Build(ItemJson(9));
    auto added = loose->GetComponent<StoryBookListItem>();
    EXPECT_EQ(added->ListView(), nullptr);
    // The ID passed here replaces the item's own, so 9 becomes 12.
    book->AddChild(added, 3, 12);
    EXPECT_EQ(loose->transform().Parent(), book->Object());
    EXPECT_EQ(loose->transform().localPosition, kSlots[3]);
    EXPECT_EQ(added->PosID, 3);
    EXPECT_EQ(added->DataID, 12);
    EXPECT_EQ(added->ListView(), book);
    EXPECT_FLOAT_EQ(added->PositionTween()->Duration(), 0.5f);

    book->Reposition();
    // The list was empty until now, since no CenterOn has run and AddChild does not enter the
    // item. The count is the four items and the added one; the "Slots" child carries no item and
    // is left out.
    EXPECT_EQ(book->Items().size(), 5u);
    book->Reposition();  // appends, the list is not emptied first
    EXPECT_EQ(book->Items().size(), 10u);
    // Moves the item from the lowest ID to the highest, so Sort has real work to do. Each item is
    // in the list twice, hence the pairs.
    items[0]->DataID = 30;
    book->Sort();
    std::vector<int> order;
    for (const auto& item : book->Items()) order.push_back(item->DataID);
    EXPECT_EQ(order, (std::vector<int>{5, 5, 6, 6, 7, 7, 12, 12, 30, 30}));

    added->MoveTo(2);
    EXPECT_EQ(added->PositionTween()->to, kSlots[2]);
    Frames(1);
    const glm::vec3 halfway = loose->transform().localPosition;
    // Called halfway through the slide to slot 2. The tween starts again from where the item is
    // now and aims at the slot less the offset, 200 - 50 = 150 on x, while PosID stays 2.
    added->MoveBack(glm::vec3(50, 0, 0));
    EXPECT_EQ(added->PositionTween()->from, halfway);
    EXPECT_EQ(added->PositionTween()->to, kSlots[2] - glm::vec3(50, 0, 0));
    Frames(2);
    EXPECT_EQ(loose->transform().localPosition, kSlots[2] - glm::vec3(50, 0, 0));
    EXPECT_EQ(added->PosID, 2);
}

TEST_F(StoryBookTest, ABookClosedOrDestroyedWhileBlockedTakesInputAgain) {
    struct Case {
        const char* what;
        std::function<void()> close;
        std::function<void()> reopen;
    };
    // The destroyed case must stay last, because the book is gone after it and cannot be reopened.
    const Case cases[] = {
        {"deactivated", [this] { book->Object()->SetActive(false); },
         [this] { book->Object()->SetActive(true); }},
        {"disabled", [this] { book->SetEnabled(false); }, [this] { book->SetEnabled(true); }},
        {"destroyed", [this] { Host().DestroyImmediate(book->Object()); }, [] {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Center();
        book->MoveRight();
        Frames(1);
        ASSERT_EQ(window->Layer(), Layer("Sivrel_NoEvent"));
        c.close();
        // Checked without running a frame: closing the book gives input back at once, not when the
        // slide would have ended.
        EXPECT_EQ(window->Layer(), Layer("Sivrel"));
        c.reopen();
        // Twice the length of a slide, so anything left of the interrupted move would have had
        // time to change the layer again.
        Frames(4);
        EXPECT_EQ(window->Layer(), Layer("Sivrel"));
    }
}

TEST_F(StoryBookTest, AMoveOnAnInactiveBookLeavesItsPanelTakingInput) {
    Center();
    book->Object()->SetActive(false);
    // No routine runs on an inactive object, so none could take input again.
    book->MoveRight();
    EXPECT_EQ(window->Layer(), Layer("Sivrel"));
    EXPECT_FALSE(book->InputBlocked());
    // The move itself still happens on an inactive book: item 7 wraps and takes its new ID. Only
    // the input block is left out.
    EXPECT_EQ(items[3]->DataID, 11);
    book->Object()->SetActive(true);
    Frames(4);
    EXPECT_EQ(window->Layer(), Layer("Sivrel"));
}

}  // namespace
}  // namespace storytest
