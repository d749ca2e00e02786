// Story graph views over bundled story tables: routing between anchors in
// the line's parent's coordinates, link names, the failures that leave a
// line as it was, colouring, node views, binding texts and the layout.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "GraphFixture.h"

namespace storytest {
namespace {

using Lumara::ActionGraph;
using Lumara::ActionGraphLine;
using Lumara::ActionGraphNode;
using Lumara::ActionGraphNodeType;

// The story tables are started after the base SetUp and before a graph is made, since the views
// resolve their actions from them.
class ActionGraphTest : public GraphFixture {
protected:
    void SetUp() override {
        GraphFixture::SetUp();
        StartGraphTables();
    }
    // Builds the graph of story 3 that starts at action 12 and fills it, so nodes and lines can be
    // looked up at once.
    std::shared_ptr<ActionGraph> Story3() {
        auto graph = Instantiate(GraphJson(3, 12, Story3Views()));
        Fill(*graph);
        return graph;
    }
    // The path is relative to the graph's object, as in "Nodes/12/R1". It must exist, because Put
    // and Widget use the result without a check.
    static host::SceneObject* At(const ActionGraph& graph, const std::string& path) {
        return graph.Object()->FindChild(path);
    }
    // Takes world coordinates, so once the graph itself has moved, the numbers passed here include
    // that offset.
    static void Put(const ActionGraph& graph, const std::string& path, glm::vec3 world) {
        At(graph, path)->transform().SetPosition(world);
    }
    static std::shared_ptr<FrameWork::WidgetBase> Widget(const ActionGraph& graph, const std::string& path) {
        return At(graph, path)->GetComponent<FrameWork::WidgetBase>();
    }
};

TEST_F(ActionGraphTest, RoutesRunFromTheOptionTurnShortOfTheTargetAndStayInTheParentsCoordinates) {
    auto graph = Story3();
    auto line = graph->GetLine("12.1-14");
    ASSERT_TRUE(line);
    // R1 is where option 1 of node 12 leaves, and Left is where node 14 is entered.
    Put(*graph, "Nodes/12/R1", {0, 0, 0});
    Put(*graph, "Nodes/14/Left", {300, 120, 0});
    line->Rebuild();
    // The route runs level to x = 300 - 50 = 250, climbs there to the target's height of 120, then
    // covers the last 50. Four points make three segments.
    const std::vector<glm::vec2> turned = {{0, 0}, {250, 0}, {250, 120}, {300, 120}};
    EXPECT_EQ(line->Points, turned);
    EXPECT_EQ(line->Polyline()->PointList, turned);
    EXPECT_EQ(line->Polyline()->Segments().size(), 3u);
    EXPECT_EQ(line->StartPosition.Get(), &At(*graph, "Nodes/12/R1")->transform());

    // The common parent of the line and both nodes moves: the same route.
    graph->transform().localPosition = {1000, 0, 0};
    line->RefreshLine();
    EXPECT_EQ(line->Points, turned);
    // The line's own parent moves: the route follows it.
    At(*graph, "Lines")->transform().localPosition = {0, 50, 0};
    line->RefreshLine();
    // Lines moved up by 50 while the anchors stayed, so in its coordinates each y drops by 50: 0
    // becomes -50 and 120 becomes 70.
    EXPECT_EQ(line->Points, (std::vector<glm::vec2>{{0, -50}, {250, -50}, {250, 70}, {300, 70}}));

    At(*graph, "Lines")->transform().localPosition = {0, 0, 0};
    // The graph still stands at x = 1000, so world 1300 is 300 for the line, and R1, carried along
    // with the graph, is at 0. Both anchors now share one height, so the turn disappears and a
    // single segment is left.
    Put(*graph, "Nodes/14/Left", {1300, 0, 0});
    line->RefreshLine();
    EXPECT_EQ(line->Points, (std::vector<glm::vec2>{{0, 0}, {300, 0}}));
    EXPECT_EQ(line->Polyline()->Segments().size(), 1u);
}

TEST_F(ActionGraphTest, LineNamesGiveTheLinkAndTheBindingText) {
    auto graph = Story3();
    // Created below the graph because the name holds only action ids and an option; the story id 3
    // in the binding text has to come from the graph.
    auto object = Host().CreateObject("12.1-14", graph->Object());
    auto widget = object->AddComponent<FrameWork::WidgetBase>();
    auto line = object->AddComponent<ActionGraphLine>();
    // Splits "12.1-14" at the dot and the dash: from action 12, option 1, to action 14.
    line->UpdateDataByName();
    EXPECT_EQ(line->FromActionID, 12);
    EXPECT_EQ(line->FromSelection, 1);
    EXPECT_EQ(line->ToActionID, 14);
    EXPECT_EQ(widget->BindLuaClassName, "ActionGraphLine");
    EXPECT_EQ(widget->LuaParam,
              "{from = { storyID=3, actionID=12, index=1 }, to={ storyID=3, actionID=14 } }");

    // With both separators present the name is accepted, and parts that are not numbers count as
    // 0.
    object->SetName("a.b-c");
    line->UpdateDataByName();
    EXPECT_EQ(std::vector<int>({line->FromActionID, line->FromSelection, line->ToActionID}),
              std::vector<int>({0, 0, 0}));
    // Each of these lacks the dot, the dash or both. The 5 set beforehand shows that the name is
    // rejected before a field is written.
    for (const char* bad : {"12-14", "12.1", "", "-"}) {
        line->FromActionID = 5;
        object->SetName(bad);
        EXPECT_THROW(line->UpdateDataByName(), std::invalid_argument) << bad;
        EXPECT_EQ(line->FromActionID, 5) << bad;
    }
}

TEST_F(ActionGraphTest, AnUnknownNodeOrOptionIsLoggedAndLeavesTheLineAsItWas) {
    auto graph = Story3();
    auto line = graph->GetLine("12.1-14");
    // Gives the line real points and segments first, so there is something that a failed refresh
    // could damage.
    line->Rebuild();
    const auto points = line->Points;
    const auto segments = line->Polyline()->Segments();
    const struct {
        int from, selection, to;
        std::string log;
    } cases[] = {
        {99, 1, 14, "No FromAction node for line 12.1-14: 99"},
        {12, 2, 14, "No FromAction node for line 12.1-14: 12"},
        {12, -1, 14, "No FromAction node for line 12.1-14: 12"},
        {12, 1, 98, "No ToAction node for line 12.1-14: 98"},
    };
    for (const auto& c : cases) {
        // All three fields are set in each round, so no case inherits a bad value from the one
        // before.
        line->FromActionID = c.from;
        line->FromSelection = c.selection;
        line->ToActionID = c.to;
        line->RefreshLine();
        EXPECT_TRUE(logs.Contains(c.log)) << c.log;
        EXPECT_EQ(line->Points, points) << c.log;
        EXPECT_EQ(line->Polyline()->Segments(), segments) << c.log;
        // Unchanged segments are not enough: the objects behind them must be alive too, so a
        // refresh may not tear down the old route before it has found both ends.
        for (const auto& s : segments) EXPECT_FALSE(s->Object()->IsDestroyed());
    }
}

TEST_F(ActionGraphTest, StateColoursEverySegmentThenTheArrowAndStopsAtADestroyedOne) {
    auto graph = Story3();
    // A target at another height gives the route its turn and so three segments, which leaves a
    // middle one to destroy later.
    Put(*graph, "Nodes/14/Left", {300, 120, 0});
    auto line = graph->GetLine("12.1-14");
    line->Rebuild();
    const glm::vec4 active(0.5764706f, 0.19215687f, 0.99607843f, 1.0f);
    const glm::vec4 dective(0.39215687f, 0.38431373f, 0.3882353f, 1.0f);
    EXPECT_EQ(line->ColorActive, active);
    EXPECT_EQ(line->ColorDective, dective);
    auto arrow = line->Polyline()->Arrow.Get();
    line->SetStateActive(true);
    for (const auto& s : line->Polyline()->Segments()) EXPECT_EQ(s->Color(), active);
    EXPECT_EQ(arrow->Color(), active);
    line->SetStateActive(false);
    for (const auto& s : line->Polyline()->Segments()) EXPECT_EQ(s->Color(), dective);
    EXPECT_EQ(arrow->Color(), dective);

    // Destroyed at once, not at the end of a frame, so the next call already meets it. Colouring
    // goes in order: segment 0 turns active, the dead segment 1 is logged and ends the walk, and
    // segment 2 and the arrow keep the colour they had.
    Host().DestroyImmediate(line->Polyline()->Segments()[1]->Object());
    line->SetStateActive(true);
    // The destroyed segment keeps its place in the list, which is why the last one is still at
    // index 2.
    const auto& segments = line->Polyline()->Segments();
    EXPECT_EQ(segments[0]->Color(), active);
    EXPECT_EQ(segments[2]->Color(), dective);
    EXPECT_EQ(arrow->Color(), dective);
    EXPECT_TRUE(logs.Contains("line is null:12.1-14"));
}

TEST_F(ActionGraphTest, NodeViewsHideTheirIdLabelHideWithTheirTailsAndFindStoryOneActions) {
    auto graph = Story3();
    // Filling the graph has already switched the id label off.
    EXPECT_FALSE(At(*graph, "Nodes/12/Id")->ActiveSelf());
    auto node = graph->GetNode(12);
    node->HideTails();
    EXPECT_TRUE(node->Object()->ActiveSelf());
    EXPECT_FALSE(At(*graph, "Lines/12.0-15")->ActiveSelf());
    EXPECT_FALSE(At(*graph, "Lines/12.1-14")->ActiveSelf());
    EXPECT_TRUE(At(*graph, "Lines/14.2-16")->ActiveSelf());
    // Hide takes the node and its outgoing lines together; node 15 is not touched.
    graph->GetNode(14)->Hide();
    EXPECT_FALSE(At(*graph, "Nodes/14")->ActiveSelf());
    EXPECT_FALSE(At(*graph, "Lines/14.2-16")->ActiveSelf());
    EXPECT_TRUE(At(*graph, "Nodes/15")->ActiveSelf());

    // ReverseFixNodeData goes by the object's name, so the name "7" is what selects the action.
    auto seven = Host().CreateObject("7", graph->Object())->AddComponent<ActionGraphNode>();
    seven->ReverseFixNodeData();
    ASSERT_TRUE(seven->NodeData);
    EXPECT_EQ(seven->NodeData->ActionID, 7);
    EXPECT_EQ(seven->NodeData->StoryID, 1) << "story 1 whatever the graph shows";
    // The story cache may go; the view keeps what it resolved.
    Lumara::StoryLineDataHelper::Instance()->Clear();
    EXPECT_EQ(seven->NodeData->options.size(), 1u);
    // A name that gives no action clears the earlier data instead of leaving the view on action 7.
    seven->Object()->SetName("x");
    seven->ReverseFixNodeData();
    EXPECT_FALSE(seven->NodeData);
}

TEST_F(ActionGraphTest, WidgetsGetTheirClassesAndParameterTexts) {
    auto graph = Story3();
    auto node = graph->GetNode(12);
    // With Option, the node's widget and one widget per option are written. The texts are compared
    // exactly, and the node's has no space after its comma while the options' do.
    node->RefreshWidgetBase(ActionGraphNodeType::Option);
    EXPECT_EQ(Widget(*graph, "Nodes/12")->BindLuaClassName, "StoryLineActionNode");
    EXPECT_EQ(Widget(*graph, "Nodes/12")->LuaParam, "{storyID=3,actionID=12}");
    for (int i = 0; i < 2; ++i) {
        auto w = Widget(*graph, "Nodes/12/Opt" + std::to_string(i));
        EXPECT_EQ(w->BindLuaClassName, "StorylineTextOption");
        EXPECT_EQ(w->LuaParam, "{storyID=3, actionID=12, index=" + std::to_string(i) + "}");
    }
    // These two types use only the first option widget and give it the action without an index.
    const struct {
        ActionGraphNodeType type;
        const char* luaClass;
    } single[] = {{ActionGraphNodeType::End, "StorylineEndOption"},
                  {ActionGraphNodeType::CG, "StorylineCGOption"}};
    for (const auto& c : single) {
        // A marker, set again in each round, that would be overwritten if the second widget were
        // written.
        Widget(*graph, "Nodes/12/Opt1")->BindLuaClassName = "untouched";
        node->RefreshWidgetBase(c.type);
        EXPECT_EQ(Widget(*graph, "Nodes/12/Opt0")->BindLuaClassName, c.luaClass);
        EXPECT_EQ(Widget(*graph, "Nodes/12/Opt0")->LuaParam, "{storyID=3, actionID=12}");
        EXPECT_EQ(Widget(*graph, "Nodes/12/Opt1")->BindLuaClassName, "untouched");
    }

    // A view with fewer widgets than the action has options.
    auto short14 = graph->GetNode(14);
    // One widget too few for the options of action 14. The count is checked before anything is
    // written, so after the throw even the node's own widget still has an empty class name.
    short14->OptionWidgets.pop_back();
    EXPECT_THROW(short14->RefreshWidgetBase(ActionGraphNodeType::Option), std::runtime_error);
    EXPECT_EQ(Widget(*graph, "Nodes/14")->BindLuaClassName, "");
    EXPECT_EQ(Widget(*graph, "Nodes/14/Opt0")->BindLuaClassName, "");
}

TEST_F(ActionGraphTest, OrdersSpellTheOptionPathAndLevelsSortBySection) {
    auto graph = Story3();
    graph->RefreshOrder();
    // An order is the option index plus ten times the parent's order. Node 14 hangs on option 1 of
    // the root, so 1 + 10 * 0 = 1, and node 16 on option 2 of node 14, so 2 + 10 * 1 = 12.
    const std::vector<std::pair<int, float>> orders = {{12, 0}, {15, 0}, {14, 1}, {17, 2}, {16, 12}};
    for (const auto& [id, order] : orders) EXPECT_EQ(graph->GetNode(id)->Order, order) << id;

    graph->RefreshLevelOrder();
    // RefreshPosition lays the levels out in this sequence, so it decides which nodes stand
    // furthest left.
    EXPECT_EQ(graph->LevelList(), (std::vector<int32_t>{20, 10, 30})) << "a level without a row comes last";
    EXPECT_EQ(graph->LevelDepths().at(10), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(graph->LevelDepths().at(20), (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(logs.Contains("levelId: 30 not exist!!!"));

    graph->RefreshPosition();
    // Columns are counted on through the levels and, within a level, by depth. Level 20 has depths
    // 1 and 2 and so takes columns 0 and 1 with nodes 15 and 16; level 10 follows with 12 and 14,
    // and level 30 ends with 17.
    const std::vector<std::pair<int, int>> columns = {{15, 0}, {16, 1}, {12, 2}, {14, 3}, {17, 4}};
    for (const auto& [id, column] : columns) {
        auto node = graph->GetNode(id);
        EXPECT_EQ(node->Step, column) << id;
        // Columns are 300 apart, so node 17 in column 4 stands at x = 1200. With a single node in
        // a column, y stays 0.
        EXPECT_EQ(node->transform().localPosition, glm::vec3(300.0f * column, 0, 0)) << id;
    }
    // One node per level gets the focus, the leftmost: 15 before 16, 12 before 14, and 17 alone.
    graph->RefreshFocus();
    for (int id : {12, 15, 17}) EXPECT_TRUE(graph->GetNode(id)->IsFocus) << id;
    for (int id : {14, 16}) EXPECT_FALSE(graph->GetNode(id)->IsFocus) << id;
}

TEST_F(ActionGraphTest, AColumnSpreadsAboutTheCentreLargestOrderFirstAndFocusTakesTheLeftmost) {
    // Action 40 has three options, leading to 41, 42 and 43, so these get the orders 0, 1 and 2
    // and share one column.
    auto graph = Instantiate(GraphJson(4, 40, {{40, 3, {}}, {41, 1, {}}, {42, 1, {}}, {43, 1, {}}}));
    Fill(*graph);
    graph->RefreshOrder();
    graph->RefreshLevelOrder();
    graph->RefreshPosition();
    // The three are spaced 300 apart around y = 0, starting at the bottom with the largest order:
    // 43 at -300, 42 at 0, 41 at 300.
    const std::vector<std::pair<int, float>> ys = {{43, -300}, {42, 0}, {41, 300}};
    for (const auto& [id, y] : ys) {
        EXPECT_EQ(graph->GetNode(id)->transform().localPosition, glm::vec3(300, y, 0)) << id;
        EXPECT_EQ(graph->GetNode(id)->Step, 1);
    }
    // Node 40 is in column 0, so its x of 0 is the smallest in the level.
    graph->RefreshFocus();
    EXPECT_TRUE(graph->GetNode(40)->IsFocus);
    EXPECT_FALSE(graph->GetNode(41)->IsFocus);
    // On a tie the first in the node map wins.
    graph->GetNode(40)->transform().localPosition.x = 900;
    for (int id : {41, 42, 43}) graph->GetNode(id)->transform().localPosition.x = 5;
    // Focus follows the current positions, so it must be refreshed after nodes move; node 40 loses
    // it here as well as 41 gaining it.
    graph->RefreshFocus();
    EXPECT_FALSE(graph->GetNode(40)->IsFocus);
    EXPECT_TRUE(graph->GetNode(41)->IsFocus);
    EXPECT_FALSE(graph->GetNode(42)->IsFocus);

    auto a = graph->GetNode(41);
    auto b = graph->GetNode(42);
    // The comparison is descending: 41 has order 0 and 42 has order 1, so 41 counts as the later
    // one.
    EXPECT_EQ(a->CompareTo(*b), 1);
    EXPECT_EQ(b->CompareTo(*a), -1);
    EXPECT_EQ(a->CompareTo(*a), 0);
    // Compare says whether its first argument goes in front. It must be false for a node against
    // itself, as the standard sort demands of its comparison.
    EXPECT_TRUE(ActionGraph::Compare(*b, *a));
    EXPECT_FALSE(ActionGraph::Compare(*a, *a));

    // A parent at +infinity adds its option index alone.
    graph->RootNode = {};
    graph->GetNode(40)->Order = std::numeric_limits<float>::infinity();
    // Node 40 is neither the root nor in a depth now, so RefreshOrder leaves its infinity alone
    // and only reads it as the parent of the other three.
    graph->SetDepths({{41, 42, 43}});
    graph->RefreshOrder();
    EXPECT_EQ(graph->GetNode(41)->Order, 0);
    EXPECT_EQ(graph->GetNode(43)->Order, 2);
}

TEST_F(ActionGraphTest, OrdersBeyondTheIntegerRangeAreTruncatedAsFloatingPoint) {
    std::vector<NodeView> views;
    // Twelve nodes, 50 to 61, in a chain where each next one is reached through option index 4.
    for (int i = 0; i < 12; ++i) views.push_back({50 + i, 5, {}});
    auto graph = Instantiate(GraphJson(5, 50, views));
    Fill(*graph);
    graph->RefreshOrder();
    float expected = 0;
    for (int i = 1; i < 12; ++i) {
        // Worked out in double and narrowed to float at each step, so the expectation is rounded
        // just as often as the stored order. The values run 4, 44, 444 and so on, one digit more
        // per node.
        expected = static_cast<float>(4.0 + 10.0 * std::trunc(static_cast<double>(expected)));
        EXPECT_EQ(graph->GetNode(50 + i)->Order, expected) << i;
    }
    // After eleven steps the order is about 4.4e10, well past the 2147483647 of a 32-bit int, so
    // cutting off the fraction through an int would not work here.
    EXPECT_GT(graph->GetNode(61)->Order, 2147483648.0f);
    EXPECT_TRUE(std::isfinite(graph->GetNode(61)->Order));
}

TEST_F(ActionGraphTest, KeysLookupsAndCleanUp) {
    // The format that the line objects are named by and that UpdateDataByName takes apart again.
    EXPECT_EQ(ActionGraph::MakeKeyForLine(12, 1, 14), "12.1-14");
    auto graph = Story3();
    // The search climbs from the given transform through its parents and accepts the starting
    // object itself. Without a graph above it, or with a null transform, the result is empty.
    EXPECT_EQ(ActionGraph::FindActionGraph(&At(*graph, "Nodes/12/R0")->transform()), graph);
    EXPECT_EQ(ActionGraph::FindActionGraph(&graph->transform()), graph);
    auto outside = Host().CreateObject("Outside");
    EXPECT_FALSE(ActionGraph::FindActionGraph(&outside->transform()));
    EXPECT_FALSE(ActionGraph::FindActionGraph(nullptr));
    EXPECT_FALSE(graph->GetNode(99));
    EXPECT_FALSE(graph->GetLine("12.0-99"));
    // The instance is static, so it is set back to null at the end; otherwise it would carry over
    // into later tests.
    ActionGraph::SetEditorInstance(graph);
    EXPECT_EQ(ActionGraph::EditorInstance(), graph);

    graph->GetNode(12)->Visited = true;
    graph->CleanUpVisited();
    EXPECT_FALSE(graph->GetNode(12)->Visited);
    // Kept for the comparison at the end: CleanUp also drops the cached story, so asking for story
    // 3 again must give another object.
    const auto before = Lumara::StoryLineDataHelper::Instance()->GetStorylineData(3);
    graph->RefreshFocus();
    graph->CleanUp();
    // After CleanUp, lookups come back empty, just as they do for unknown ids, and do not throw.
    EXPECT_FALSE(graph->GetNode(12));
    EXPECT_FALSE(graph->GetLine("12.1-14"));
    EXPECT_TRUE(graph->NodeIDs().empty());
    EXPECT_TRUE(graph->Depths().empty());
    EXPECT_TRUE(graph->LevelMap().empty());
    EXPECT_NE(Lumara::StoryLineDataHelper::Instance()->GetStorylineData(3), before)
        << "the story is built again";
    ActionGraph::SetEditorInstance(nullptr);
}

}  // namespace
}  // namespace storytest
