/*
 * Supplies story tables, JSON object trees and an authoring step for tests of story graphs. A test
 * starts the tables, describes its nodes as NodeView values, turns them into a tree with
 * GraphJson, builds it with Instantiate and completes it with Author. The tables must be started
 * before Author, because Fill looks the story up by the graph's StoryID. Names hold the parts
 * together: a node object is named after its action ID and a line after its key, and both the JSON
 * paths and Fill depend on these names.
 */
#pragma once
// Story graph views over real bundled tables: stories 1, 3, 4 and 5 with
// their first actions, the picture table and the section table; graph
// templates built as the host's JSON templates, and the authoring step that
// fills, lays out, binds and draws them with the graph's own operations.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "StoryFixture.h"
#include "platform/host/ComponentRegistry.h"
#include "platform/host/Host.h"
#include "platform/uikit/UISprite.h"
#include "platform/uikit/UITexture.h"
#include "story/ActionGraph.h"
#include "story/ActionGraphLine.h"
#include "story/ActionGraphNode.h"
#include "story/UIPolyline.h"
#include "ui/UIBase.h"
#include "ui/UIPanelBase.h"
#include "ui/WidgetBase.h"

namespace storytest {

// Story 3: 12 -(0)-> 15, 12 -(1)-> 14, 14 -(2)-> 16 (an ending), 15 -(2)-> 17
// (a picture). Levels: 12 and 14 in 10 (sort 2), 15 and 16 in 20 (sort 1),
// 17 in 30 (no section row). Story 4: 40 with three children in one level.
// Story 5: a chain of twelve actions through option 4. Story 1: action 7.
inline std::vector<Sheet> GraphSheets() {
    std::vector<StoryRow> chain;
    // Actions 50 to 61. The first row has the next actions "0|0|0|0|51", so only its fifth option,
    // index 4, leads on; the last, 61, has the single option "z" and ends the story.
    for (int i = 0; i < 12; ++i)
        chain.push_back({50 + i, 1, i < 11 ? "0|0|0|0|" + std::to_string(51 + i) : "0",
                         i < 11 ? "a|b|c|d|e" : "z", 0, i < 11 ? "false|false|false|false|false" : "true"});
    // The strings of a row are split at the bars, one part per option, and a next action of 0
    // means none: "0|0|16" on action 14 leads on through option 2 only. Section 20 sorts before
    // section 10, so the order by sort differs from the order by ID.
    return {
        StorySheet(3, {{12, 10, "15|14", "go left|go right", 0, "false|false"},
                       {14, 10, "0|0|16", "x|y|z", 0, "false|false|false"},
                       {15, 20, "0|0|17", "x|y|z", 0, "false|false|false"},
                       {16, 20, "0", "the end", 0, "true"},
                       {17, 30, "0", "look", 1, "false"}}),
        FirstActionSheet(3, 12),
        StorySheet(4, {{40, 1, "41|42|43", "a|b|c", 0, "false|false|false"},
                       {41, 1, "0", "a", 0, "true"},
                       {42, 1, "0", "a", 0, "true"},
                       {43, 1, "0", "a", 0, "true"}}),
        FirstActionSheet(4, 40),
        StorySheet(5, chain),
        FirstActionSheet(5, 50),
        StorySheet(1, {{7, 1, "0", "only", 0, "true"}}),
        FirstActionSheet(1, 7),
        {"res_img", {{"INT", "id"}, {"STRING", "Path"}}, {{"1", "Pictures/cg17"}}},
        {"section", {{"INT", "id"}, {"INT", "sort"}}, {{"10", "2"}, {"20", "1"}}},
    };
}

// One node view to build: its action, how many option widgets and right
// anchors it has, and the lines leaving it.
struct NodeView {
    int id;
    // Sets how many widgets and anchors are built, whatever number of options the table gives the
    // action.
    int options;
    // Keys have the form parent.option-child: "12.1-14" is the line from option 1 of action 12 to
    // action 14.
    std::vector<std::string> childLines;
};

class GraphFixture : public StoryFixture {
protected:
    void SetUp() override {
        StoryFixture::SetUp();
        // The JSON trees name their components by these strings, so the types have to be
        // registered before a tree is instantiated.
        auto& registry = Host().Registry();
        registry.Register<FrameWork::UIBase>("UIBase");
        registry.Register<FrameWork::UIPanelBase>("UIPanelBase");
        registry.Register<FrameWork::WidgetBase>("WidgetBase");
        registry.Register<Lumara::ActionGraph>("ActionGraph");
        registry.Register<Lumara::ActionGraphNode>("ActionGraphNode");
        registry.Register<Lumara::ActionGraphLine>("ActionGraphLine");
        registry.Register<Lumara::UIPolyline>("UIPolyline");
        white = std::make_shared<host::Texture>(4, 4);
        white->SetName("white_square");
    }
    void StartGraphTables(const Files& extra = {}) { StartTables(GraphSheets(), false, extra); }

    static nlohmann::json NodeJson(const NodeView& v) {
        // Paths start below the graph root, so a node only resolves its parts when it sits under
        // the root's "Nodes" child, where GraphJson puts it.
        const std::string at = "Nodes/" + std::to_string(v.id) + "/";
        nlohmann::json node = {{"type", "ActionGraphNode"},
                               {"ActionID", v.id},
                               {"LeftAnchor", at + "Left"},
                               {"TextActionID", at + "Id"},
                               {"RinghtAnchors", nlohmann::json::array()},
                               {"OptionWidgets", nlohmann::json::array()},
                               {"ChildLines", nlohmann::json::array()}};
        nlohmann::json children = {{{"name", "Id"}, {"components", {{{"type", "UILabel"}}}}},
                                   {{"name", "Left"}, {"position", {-100, 0, 0}}}};
        // Anchor and widget i are added together, so index i means the same option in both arrays.
        // The anchors go down by 40 each: option 2 sits at y -80. With no options both arrays stay
        // empty.
        for (int i = 0; i < v.options; ++i) {
            const std::string n = std::to_string(i);
            node["RinghtAnchors"].push_back(at + "R" + n);
            node["OptionWidgets"].push_back(at + "Opt" + n);
            children.push_back({{"name", "R" + n}, {"position", {100, -40 * i, 0}}});
            children.push_back({{"name", "Opt" + n}, {"components", {{{"type", "WidgetBase"}}}}});
        }
        for (const auto& line : v.childLines) node["ChildLines"].push_back("Lines/" + line);
        return {{"name", std::to_string(v.id)},
                {"components", {{{"type", "WidgetBase"}}, node}},
                {"children", children}};
    }
    static nlohmann::json LineJson(const std::string& name) {
        // The JSON library reads a brace list made up only of string-keyed pairs as an object and
        // other lists as arrays, so the extra braces round the single Arrow child keep "children"
        // an array. The name becomes part of a path and must not hold a slash.
        return {{"name", name},
                {"components",
                 {{{"type", "WidgetBase"}},
                  {{"type", "ActionGraphLine"}},
                  {{"type", "UIPolyline"},
                   {"Extend", 5},
                   {"PolylineTemplate", "ActionPolyline"},
                   {"Arrow", "Lines/" + name + "/Arrow"}}}},
                {"children", {{{"name", "Arrow"}, {"components", {{{"type", "UISprite"}}}}}}}};
    }
    // A graph root showing `storyID` with the node and line views, the
    // segment template "ActionPolyline" beside them; `rootComponents` go
    // on the root before the graph.
    static nlohmann::json GraphJson(int storyID, int rootNode, const std::vector<NodeView>& nodes,
                                    nlohmann::json rootComponents = nlohmann::json::array()) {
        nlohmann::json nodeList = nlohmann::json::array();
        nlohmann::json lineList = nlohmann::json::array();
        for (const auto& v : nodes) {
            nodeList.push_back(NodeJson(v));
            // Line objects are made from the nodes' own lists, so a key listed under two nodes
            // would give two objects of the same name.
            for (const auto& l : v.childLines) lineList.push_back(LineJson(l));
        }
        // The components were passed by value, so adding the graph here leaves the caller's array
        // as it was. The root node must be among the given views, or this path names no object.
        rootComponents.push_back({{"type", "ActionGraph"},
                                  {"StoryID", storyID},
                                  {"RootNode", "Nodes/" + std::to_string(rootNode)}});
        return {{"name", "StoryLine"},
                {"components", rootComponents},
                {"children",
                 {{{"name", "ActionPolyline"}, {"components", {{{"type", "UITexture"}, {"height", 6}}}}},
                  {{"name", "Nodes"}, {"children", nodeList}},
                  {{"name", "Lines"}, {"children", lineList}}}}};
    }
    // The views of story 3, each with as many option widgets as options.
    static std::vector<NodeView> Story3Views() {
        return {{12, 2, {"12.0-15", "12.1-14"}},
                {14, 3, {"14.2-16"}},
                {15, 3, {"15.2-17"}},
                {16, 1, {}},
                {17, 1, {}}};
    }

    std::shared_ptr<Lumara::ActionGraph> Instantiate(const nlohmann::json& tree) {
        auto root = Host().InstantiateTree(tree);
        // Recorded before anything else is done with the tree, so that TearDown destroys it even
        // when a test stops early.
        roots.push_back(root);
        auto graph = root->GetComponent<Lumara::ActionGraph>();
        if (auto* templ = root->FindChild("ActionPolyline"))
            templ->GetComponent<uikit::UITexture>()->SetMainTexture(white);
        return graph;
    }

    // Fills the graph's maps from its views (nodes by name, lines by name,
    // depths breadth first from the root through option links).
    static void Fill(Lumara::ActionGraph& graph) {
        auto story = Lumara::StoryLineDataHelper::Instance()->GetStorylineData(graph.StoryID);
        auto* object = graph.Object();
        for (const auto& child : object->FindChild("Nodes")->transform().Children()) {
            auto node = child->GetComponent<Lumara::ActionGraphNode>();
            const int32_t id = Lumara::StorylineData::ParseInt(child->Name());
            // This pointer shares ownership of the whole story while pointing at one node's data
            // inside it, so the data lives as long as any node view holds it. A view whose ID is
            // not in the story is added without data.
            if (auto* data = story->GetNodeData(id))
                node->NodeData = std::shared_ptr<Lumara::ActionGraphNodeData>(story, data);
            graph.AddNode(id, node);
        }
        for (const auto& child : object->FindChild("Lines")->transform().Children())
            graph.AddLine(child->Name(), child->GetComponent<Lumara::ActionGraphLine>());
        std::vector<std::vector<int32_t>> depths;
        // For story 3 the depths come out as 12, then 15 and 14, then 17 and 16. The search needs
        // the nodes added above, as an action without a view is left out, and so is whatever can
        // be reached only through it.
        std::vector<int32_t> level = {story->Root()->ActionID};
        // Keeps an action reached by several routes at its shallowest depth, and ends the search
        // when the links form a loop.
        std::vector<int32_t> seen = level;
        while (!level.empty()) {
            depths.push_back(level);
            std::vector<int32_t> next;
            for (int32_t id : level)
                for (auto* child : story->Node(id).children)
                    if (std::find(seen.begin(), seen.end(), child->ActionID) == seen.end() &&
                        graph.GetNode(child->ActionID)) {
                        seen.push_back(child->ActionID);
                        next.push_back(child->ActionID);
                    }
            level = std::move(next);
        }
        graph.SetDepths(std::move(depths));
    }

    // The whole authoring step: fill, order, place, focus, bind, route and draw.
    static void Author(Lumara::ActionGraph& graph) {
        // Has to come first: the later steps work on the nodes, lines and depths it puts into the
        // graph.
        Fill(graph);
        graph.RefreshOrder();
        graph.RefreshLevelOrder();
        graph.RefreshPosition();
        graph.RefreshFocus();
        for (int32_t id : graph.NodeIDs()) {
            auto node = graph.GetNode(id);
            // Every node view needs data with at least one group here, so all views given to
            // Author must have a row in the story.
            node->RefreshWidgetBase(node->NodeData->groups.front().ActionType);
        }
        // Lines are drawn last, once the nodes stand in their final places and their widgets are
        // bound.
        for (const auto& key : graph.LineKeys()) graph.GetLine(key)->Rebuild();
    }

    void TearDown() override {
        // The trees go while the host is still up, so this runs before the base TearDown. A test
        // may have destroyed a root itself, and such a root is skipped.
        for (auto& root : roots)
            if (!root->IsDestroyed()) Host().DestroyImmediate(root.get());
        roots.clear();
        StoryFixture::TearDown();
    }

    std::shared_ptr<host::Texture> white;
    std::vector<host::ObjectPtr> roots;
};

}  // namespace storytest
