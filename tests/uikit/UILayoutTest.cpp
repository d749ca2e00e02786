// Grids, tables and envelopes: cells in line order, pivots, hidden
// children skipped, tables sized by content, envelopes around content;
// bad sizes and enumerations are refused without a change; templates carry
// the fields and the dump shows them.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/uikit/UIDump.h"
#include "platform/uikit/UIEnvelope.h"
#include "platform/uikit/UIGrid.h"
#include "platform/uikit/UITable.h"
#include "uikit/UikitFixture.h"

namespace uikittest {
namespace {

using uikit::UIGrid;
using Positions = std::vector<glm::vec2>;

class UILayoutTest : public UikitFixture {
protected:
    // Cells are 100 by 100 with three to a line, and the children are named Cell0, Cell1 and so
    // on. Nothing is laid out here, so a test can still change settings or move children before it
    // calls Reposition.
    std::shared_ptr<UIGrid> Grid(int children) {
        auto grid = Add<UIGrid>("Grid");
        grid->SetCellWidth(100);
        grid->SetCellHeight(100);
        grid->SetMaxPerLine(3);
        for (int i = 0; i < children; ++i) Make("Cell" + std::to_string(i), grid->Object());
        return grid;
    }
    // Reads positions in the order of the given list, so passing GetChildList() checks the layout
    // in the grid's own sorted order. Converting to vec2 drops z.
    static Positions Of(const std::vector<host::Transform*>& list) {
        Positions out;
        for (auto* t : list) out.emplace_back(t->localPosition);
        return out;
    }
    // Reads positions in hierarchy order and keeps inactive children, unlike a list taken from
    // GetChildList().
    static Positions Children(host::SceneObject& parent) {
        Positions out;
        for (const auto& c : parent.transform().Children()) out.emplace_back(c->transform().localPosition);
        return out;
    }
};

TEST_F(UILayoutTest, AHorizontalGridFillsLinesOfThreeFromTheTopLeft) {
    auto grid = Grid(7);
    int repositioned = 0;
    grid->onReposition.Add([&] { ++repositioned; });
    grid->Reposition();
    // Child i goes to column i % 3 and row i / 3, with rows going down: Cell4 is at (100, -100),
    // and Cell6 starts a third row at (0, -200).
    EXPECT_EQ(Children(*grid->Object()),
              (Positions{{0, 0}, {100, 0}, {200, 0}, {0, -100}, {100, -100}, {200, -100}, {0, -200}}));
    EXPECT_EQ(repositioned, 1);

    // A vertical grid fills columns instead.
    grid->SetArrangement(1);
    grid->Reposition();
    // The same limit of three now counts rows: Cell3 opens the second column at (100, 0) and Cell6
    // the third at (200, 0).
    EXPECT_EQ(Children(*grid->Object()),
              (Positions{{0, 0}, {0, -100}, {0, -200}, {100, 0}, {100, -100}, {100, -200}, {200, 0}}));
}

TEST_F(UILayoutTest, HideInactiveSkipsAnInactiveChildWhichKeepsItsPlace) {
    auto grid = Grid(4);
    grid->hideInactive = true;
    auto* hidden = grid->transform().GetChild(1);
    hidden->SetActive(false);
    // A position no cell has, so the check below can tell an untouched child from one that was
    // laid out.
    hidden->transform().localPosition = {7, 7, 0};
    grid->Reposition();
    // The hidden child uses up no cell: Cell2 takes (100, 0), the second cell, and Cell3 takes
    // (200, 0).
    EXPECT_EQ(Children(*grid->Object()), (Positions{{0, 0}, {7, 7}, {100, 0}, {200, 0}}));
    // The child list leaves the inactive child out as well, so it holds three of the four
    // children.
    EXPECT_EQ(grid->GetChildList().size(), 3u);
}

TEST_F(UILayoutTest, APivotCentresTheBlockAndSortingOrdersTheCells) {
    auto grid = Grid(4);
    // Cells run from 0 to 200 in x and from 0 to -100 in y, so centring shifts each by (-100,
    // +50). Cell3 goes from (0, -100) to (-100, -50); a short last line is not centred on its own.
    grid->SetPivot(static_cast<int>(uikit::Pivot::Center));
    grid->Reposition();
    // Three columns, two rows: the block's middle is on the origin.
    EXPECT_EQ(Children(*grid->Object()), (Positions{{-100, 50}, {0, 50}, {100, 50}, {-100, -50}}));

    // Back to the top left, so that the positions expected after sorting carry no pivot shift.
    grid->SetPivot(static_cast<int>(uikit::Pivot::TopLeft));
    // The names disagree with the creation order, with "a" on the last child, so an unsorted list
    // would read d, b, c, a and fail.
    grid->transform().GetChild(0)->SetName("d");
    grid->transform().GetChild(1)->SetName("b");
    grid->transform().GetChild(2)->SetName("c");
    grid->transform().GetChild(3)->SetName("a");
    grid->SetSorting(static_cast<int>(uikit::GridSorting::Alphabetic));
    std::vector<std::string> names;
    for (auto* t : grid->GetChildList()) names.push_back(t->Owner()->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d"}));
    grid->Reposition();
    // Read through the sorted list, the cells are in plain line order. In the hierarchy, the first
    // child, "d", now has the last cell, (0, -100).
    EXPECT_EQ(Of(grid->GetChildList()), (Positions{{0, 0}, {100, 0}, {200, 0}, {0, -100}}));

    // The grid's orders, as other layouts use them: x left first, y top first.
    grid->transform().GetChild(0)->transform().localPosition = {5, -300, 0};
    // Child 1 ("b") was laid out at y 0 and child 0 has just been moved to y -300, so the higher
    // one sorts first.
    EXPECT_TRUE(uikit::SortVertical(&grid->transform().GetChild(1)->transform(),
                                    &grid->transform().GetChild(0)->transform()));
    // Child 3 ("a") is at x 0 and child 0 at x 5, so the left one sorts first.
    EXPECT_TRUE(uikit::SortHorizontal(&grid->transform().GetChild(3)->transform(),
                                      &grid->transform().GetChild(0)->transform()));
}

TEST_F(UILayoutTest, CellSnapMovesEachChildToItsNearestCell) {
    auto grid = Grid(2);
    // Arrangement 2 snaps children to cells instead of filling lines, so the order of the children
    // and the limit of three play no part in the expected positions.
    grid->SetArrangement(2);
    grid->transform().GetChild(0)->transform().localPosition = {140, -60, 3};
    grid->transform().GetChild(1)->transform().localPosition = {-49, 251, 0};
    grid->Reposition();
    // x 140 is 1.4 cells and rounds to 100; y -60 is -0.6 cells and rounds to -100. z is not part
    // of the grid and keeps its 3.
    EXPECT_EQ(grid->transform().GetChild(0)->transform().localPosition, glm::vec3(100, -100, 3));
    // x -49 is less than half a cell and goes to 0, while y 251 is just past 2.5 cells and goes up
    // to 300. Cells above the origin are allowed too.
    EXPECT_EQ(grid->transform().GetChild(1)->transform().localPosition, glm::vec3(0, 300, 0));
}

TEST_F(UILayoutTest, RepositionNowLaysOutAtTheNextFrame) {
    auto grid = Grid(2);
    // Lets the first frame pass before the child is moved, so that work done at start cannot be
    // taken for the layout the flag asks for.
    Frame();
    grid->transform().GetChild(1)->transform().localPosition = {9, 9, 0};
    grid->repositionNow = true;
    Frame();
    // The flag is cleared by the layout it caused, so one request does not lay the grid out again
    // each frame.
    EXPECT_FALSE(grid->repositionNow);
    EXPECT_EQ(grid->transform().GetChild(1)->transform().localPosition, glm::vec3(100, 0, 0));
}

TEST_F(UILayoutTest, BadLayoutValuesAreRefusedAndChangeNothing) {
    auto grid = Grid(1);
    // Arrangements 0 to 2 are used in these tests; 3 and -1 lie just outside that range at either
    // end.
    EXPECT_THROW(grid->SetArrangement(3), std::invalid_argument);
    EXPECT_THROW(grid->SetArrangement(-1), std::invalid_argument);
    EXPECT_THROW(grid->SetCellWidth(-1), std::invalid_argument);
    EXPECT_THROW(grid->SetCellHeight(-0.5f), std::invalid_argument);
    EXPECT_THROW(grid->SetMaxPerLine(-2), std::invalid_argument);
    EXPECT_THROW(grid->SetSorting(5), std::invalid_argument);
    // These are the values Grid() set, or the default for the arrangement, so a refused setter
    // must throw before it stores anything.
    EXPECT_EQ(grid->Arrangement(), uikit::GridArrangement::Horizontal);
    EXPECT_FLOAT_EQ(grid->CellWidth(), 100);
    EXPECT_FLOAT_EQ(grid->CellHeight(), 100);
    EXPECT_EQ(grid->MaxPerLine(), 3);
    auto table = Add<uikit::UITable>("Table");
    EXPECT_THROW(table->SetPadding({-1, 0}), std::invalid_argument);
    EXPECT_THROW(table->SetColumns(-1), std::invalid_argument);
    EXPECT_THROW(table->SetDirection(2), std::invalid_argument);
    EXPECT_EQ(table->Padding(), glm::vec2(0.0f));
    auto envelope = Add<uikit::UIEnvelope>("Envelope");
    EXPECT_THROW(envelope->SetPadding(1, 2, -3, 4), std::invalid_argument);
    // Only the third argument was negative, yet the valid left padding of 1 was not stored either:
    // all four are checked before the first is written.
    EXPECT_EQ(envelope->PadLeft(), 0);
}

TEST_F(UILayoutTest, ATableSizesColumnsAndRowsByTheirLargestChildWithPadding) {
    auto table = Add<uikit::UITable>("Table");
    table->SetColumns(2);
    // Padding applies on both sides of a cell: columns take 100 + 2 * 5 = 110 and 60 + 2 * 5 = 70,
    // rows take 80 + 2 * 10 = 100 and 20 + 2 * 10 = 40.
    table->SetPadding({5, 10});
    const glm::ivec2 sizes[] = {{100, 40}, {60, 80}, {30, 20}};
    for (int i = 0; i < 3; ++i) {
        auto w = Add<uikit::UIWidget>("Cell" + std::to_string(i), table->Object());
        w->SetDimensions(sizes[i].x, sizes[i].y);
    }
    table->Reposition();
    // Columns 100 and 60 wide, rows 80 and 20 tall; centred widgets.
    EXPECT_EQ(Children(*table->Object()), (Positions{{55, -30}, {145, -50}, {20, -120}}));
    table->SetDirection(1);
    table->Reposition();
    // Direction 1 stacks the rows upwards, so each y changes sign while x stays the same.
    EXPECT_EQ(Children(*table->Object()), (Positions{{55, 30}, {145, 50}, {20, 120}}));
}

TEST_F(UILayoutTest, AnEnvelopeWithPaddingTenEnclosesItsContent) {
    auto parent = Make("Parent");
    auto content = Add<uikit::UIWidget>("Content", parent.get());
    content->SetDimensions(200, 100);
    content->transform().localPosition = {50, 30, 0};
    auto frame = Add<uikit::UIWidget>("Frame", parent.get());
    // A corner pivot means the envelope has to place the frame by its pivot; setting the frame's
    // position to the content's middle would fail the bounds check.
    frame->SetPivot(static_cast<int>(uikit::Pivot::BottomLeft));
    auto envelope = frame->Object()->AddComponent<uikit::UIEnvelope>();
    envelope->targetRoot = content->ObjectPtr();
    envelope->SetPadding(10, 10, 10, 10);
    envelope->Execute();
    const auto b = uikit::UIWidget::CalculateRelativeWidgetBounds(parent->transform(), frame->transform());
    // The content covers x -50 to 150 and y -20 to 80 in the parent's space; ten units on each
    // side give (-60, -30) to (160, 90).
    EXPECT_EQ(glm::vec2(b.Min()), glm::vec2(-60, -30));
    EXPECT_EQ(glm::vec2(b.Max()), glm::vec2(160, 90));

    // Disabled widgets count only when the envelope does not ignore them.
    auto extra = Add<uikit::UIWidget>("Extra", content->Object());
    extra->SetDimensions(10, 10);
    extra->transform().localPosition = {0, 200, 0};
    extra->Object()->SetActive(false);
    envelope->Execute();
    // The inactive widget is left out, so the height is still 90 - (-30) = 120.
    EXPECT_EQ(frame->Height(), 120);
    envelope->ignoreDisabled = false;
    envelope->Execute();
    // The extra widget is centred at 30 + 200 = 230 in the parent's space, so its top is at 235.
    // With padding the frame runs from -30 to 245, which is 275.
    EXPECT_EQ(frame->Height(), 275);
}

TEST_F(UILayoutTest, TemplatesCarryTheLayoutFieldsAndTheDumpShowsThem) {
    auto object = d.Host().InstantiateTree(nlohmann::json::parse(R"({"name": "Layouts", "components": [
        {"type": "UIGrid", "arrangement": 1, "maxPerLine": 4, "cellWidth": 50, "cellHeight": 60, "pivot": 4,
         "hideInactive": true},
        {"type": "UITable", "columns": 3, "direction": 1, "padding": [2, 3]},
        {"type": "UIWidget"},
        {"type": "UIEnvelope", "padLeft": 1, "padTop": 4, "ignoreDisabled": false}]})"));
    auto grid = object->GetComponent<UIGrid>();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->Arrangement(), uikit::GridArrangement::Vertical);
    EXPECT_EQ(grid->MaxPerLine(), 4);
    EXPECT_FLOAT_EQ(grid->CellHeight(), 60);
    EXPECT_EQ(grid->GetPivot(), uikit::Pivot::Center);
    EXPECT_EQ(object->GetComponent<uikit::UITable>()->Padding(), glm::vec2(2, 3));
    EXPECT_EQ(object->GetComponent<uikit::UIEnvelope>()->PadTop(), 4);
    const auto dump = uikit::Dump(*object);
    nlohmann::ordered_json gridEntry;
    // The entry is found by its type, so the check does not depend on where the dump places the
    // grid among the components.
    for (const auto& c : dump["components"])
        if (c["type"] == "UIGrid") gridEntry = c;
    EXPECT_EQ(gridEntry["cellWidth"], 50);
    EXPECT_EQ(gridEntry["arrangement"], 1);
    auto copy = d.Host().Instantiate(*object);
    // Instantiating from the live object carries the fields over as well, not just building from
    // JSON.
    EXPECT_EQ(copy->GetComponent<UIGrid>()->MaxPerLine(), 4);

    for (const char* bad :
         {R"({"type": "UIGrid", "arrangement": 3})", R"({"type": "UIGrid", "cellWidth": -1})",
          R"({"type": "UITable", "padding": [0, -2]})", R"({"type": "UIEnvelope", "padRight": -1})",
          R"({"type": "UIScrollView", "movement": 4})", R"({"type": "UIScrollView", "dragEffect": -1})",
          R"({"type": "UIRecyclingList", "itemSize": 0})"}) {
        // Each round gets a new tree that holds only the one bad component, so the throw belongs
        // to the value printed on failure.
        auto tree = nlohmann::json::parse(R"({"name": "Bad", "components": []})");
        tree["components"].push_back(nlohmann::json::parse(bad));
        EXPECT_THROW(d.Host().InstantiateTree(tree), std::exception) << bad;
    }
    // A refused template leaves no half-built object in the host, even though its name was valid.
    EXPECT_FALSE(d.Host().Find("Bad"));
}

}  // namespace
}  // namespace uikittest
