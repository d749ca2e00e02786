// End to end: a story-line window template from a bundle, laid out and
// bound by the authoring operations for story 3, opened through the window
// framework so that every node, option and line widget is bound to its Lua
// class (from a Lua bundle) with its parameter text; the scripts then hide,
// show, focus and colour the graph, seen in the UI tree dump.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GraphFixture.h"
#include "WindowScripts.h"
#include "platform/host/Asset.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/Module.h"
#include "platform/uikit/UIDump.h"
#include "platform/uikit/UikitBindings.h"
#include "ui/UIBindings.h"
#include "ui/UILayer.h"
#include "ui/WindowLua.h"

namespace storytest {
namespace {

// The story-line screen's classes: each parses its parameter text as the
// game's scripts do and records it.
const std::string kClasses =
    RecordingClasses({"StoryLineWindow", "StoryLineActionNode", "StorylineTextOption", "StorylineEndOption",
                      "StorylineCGOption", "ActionGraphLine"},
                     R"(
function ParsedLine(key)
    for _, b in ipairs(Bound) do
        if b.class == "ActionGraphLine" and b.args.from.actionID .. "." .. b.args.from.index .. "-" .. b.args.to.actionID == key then
            return b.args.from.storyID, b.args.to.storyID
        end
    end
end

-- What the screen does with its graph.
function Play()
    Graph.Node(14):Hide()
    Graph.Node(12):HideTails()
    Graph.Object("Lines/12.1-14"):SetActive(true)
    Graph.Node(12):Init(nil, nil, ActionGraphNodeType.End)
    local line = Graph.Line("12.1-14")
    line:SetStateActive(true)
    Graph.Line("12.0-15"):SetStateActive(false)
    Graph.Node(15).IsFocus = true
    line.ToSelections = { 2, 3 }
    line.ToActionType = ActionGraphNodeType.End
    line:ReverseFixFromPolyline()
    return Graph.Node(12).IsFocus, line.FromActionID, line.FromSelection, line.ToActionID,
        #line.ToSelections, line.ToActionType == ActionGraphNodeType.End
end
)");

// The fixture puts the window template and its Lua classes in bundles and gives the scripts a
// Graph table for reaching the nodes, lines and objects. The test fills in window and graph after
// it has made the window, and TearDown lets go of them.
class StoryGraphWindowTest : public GraphFixture {
protected:
    void SetUp() override {
        GraphFixture::SetUp();
        nlohmann::json tree =
            GraphJson(3, 12, Story3Views(), {{{"type", "UIPanelBase"}}, {{"type", "UIPanel"}}});
        tree["active"] = false;  // as window loaders make them
        // The test loads both files by these same paths, so a path changed here has to be changed
        // there as well.
        StartGraphTables(
            {{"UI/StoryLine/StoryLine.prefab", tree.dump()}, {"Lua/StoryLine/storyline.lua.txt", kClasses}});
        // This dereferences lua, so the tables, whose start makes the Lua state, have to come
        // first.
        OpenWindowScripts(*lua);
        // The functions capture the fixture and read graph when they are called, not now. They can
        // be registered while graph is still null, but a script may call them only after the test
        // has set it.
        luab::Module(*lua)
            .StaticClass("Graph")
            .StaticMethod("Node", [this](int id) { return graph->GetNode(id); })
            .StaticMethod("Line", [this](const std::string& key) { return graph->GetLine(key); })
            .StaticMethod("Object", [this](const std::string& path) {
                // FindChild gives a bare pointer, so the script is handed a shared one instead. A
                // path that matches nothing gives an empty pointer.
                auto* found = graph->Object()->FindChild(path);
                return found ? found->shared_from_this() : nullptr;
            });
    }
    void TearDown() override {
        // The window goes first, while the Lua state that holds its class still exists; the base
        // TearDown comes last. The check covers a test that stopped before it had a window.
        if (window) window->Destroy();
        window.reset();
        graph.reset();
        CloseWindowScripts();
        GraphFixture::TearDown();
    }
    // The dump entry of the object at `path` below the window.
    static const nlohmann::ordered_json* Find(const nlohmann::ordered_json& dump, const std::string& path) {
        // Searches depth first by full path, so callers put the window's own path in front. The
        // result points into the given dump and holds only as long as that dump is neither
        // replaced nor destroyed.
        if (dump["path"] == path) return &dump;
        for (const auto& child : dump["children"])
            if (auto* found = Find(child, path)) return found;
        return nullptr;
    }
    // Gives the first component of that type, or a null value when there is none, which callers
    // can test with is_null().
    static nlohmann::ordered_json Component(const nlohmann::ordered_json& entry, const std::string& type) {
        for (const auto& c : entry["components"])
            if (c["type"] == type) return c;
        return {};
    }

    std::shared_ptr<FrameWork::UIPanelBase> window;
    std::shared_ptr<Lumara::ActionGraph> graph;
};

TEST_F(StoryGraphWindowTest, AnAuthoredStoryWindowBindsEveryViewAndTheScriptsDriveTheGraph) {
    auto script = res->Load<host::TextAsset>("Lua/StoryLine/storyline.lua.txt");
    ASSERT_TRUE(script);
    // Running the script defines the classes, so it has to come before Create, which asks for
    // StoryLineWindow by name.
    lua->DoString(script->Text());
    auto tmpl = res->Load<host::TemplateAsset>("UI/StoryLine/StoryLine.prefab");
    ASSERT_TRUE(tmpl);
    auto root = Host().Instantiate(*tmpl);
    roots.push_back(root);
    root->FindChild("ActionPolyline")->GetComponent<uikit::UITexture>()->SetMainTexture(white);
    // From here on the Graph functions registered in SetUp have a graph to work on.
    graph = root->GetComponent<Lumara::ActionGraph>();
    window = root->GetComponent<FrameWork::UIPanelBase>();
    ASSERT_TRUE(graph && window);

    // Authoring writes the nodes' and lines' bindings into the tree, so it has to be done before
    // Create binds the widgets to their Lua classes.
    Author(*graph);
    window->Create(0, "StoryLine", "StoryLineWindow", luab::Value());
    window->InitDepthInfo();
    window->Show();
    Frame();

    auto texts = Eval("BoundTexts()").AsString();
    std::vector<std::string> bound;
    // Splits the text at line breaks. For "a\nb" the first pass takes "a" up to 1, then the search
    // from 2 finds nothing and the end is cut to the size, 3, which keeps "b". A line break at the
    // very end adds no empty entry.
    for (size_t start = 0, end; start < texts.size(); start = end + 1) {
        end = std::min(texts.find('\n', start), texts.size());
        bound.push_back(texts.substr(start, end - start));
    }
    const std::vector<std::string> expected = {
        "StoryLineWindow nil",
        "StoryLineActionNode {storyID=3,actionID=12}",
        "StorylineTextOption {storyID=3, actionID=12, index=0}",
        "StorylineTextOption {storyID=3, actionID=12, index=1}",
        "StoryLineActionNode {storyID=3,actionID=14}",
        "StorylineTextOption {storyID=3, actionID=14, index=2}",
        "StorylineEndOption {storyID=3, actionID=16}",
        "StorylineCGOption {storyID=3, actionID=17}",
        "ActionGraphLine {from = { storyID=3, actionID=12, index=1 }, to={ storyID=3, actionID=14 } }",
        "ActionGraphLine {from = { storyID=3, actionID=14, index=2 }, to={ storyID=3, actionID=16 } }",
    };
    // Whole entries are compared, spaces included, but their order is left open. The list is a
    // selection; the count below covers the rest.
    for (const auto& e : expected) EXPECT_NE(std::find(bound.begin(), bound.end(), e), bound.end()) << e;
    // Five nodes, 2 + 3 + 3 options, one each for the end and the picture, four lines.
    EXPECT_EQ(bound.size(), 1u + 5 + 8 + 2 + 4) << texts;
    // The key is put together from the parsed parameter text: action 12, option 1, to action 14.
    // Finding it shows that the nested from and to tables were read as tables.
    auto from = lua->DoString("return ParsedLine('12.1-14')");
    EXPECT_EQ(from.at(0).AsInteger(), 3);
    EXPECT_EQ(from.at(1).AsInteger(), 3);

    auto dump = uikit::Dump(*root);
    const std::string base = root->Path() + "/";
    // Laid out: 15 in the first column, 12 in the third (levels by section sort).
    auto* node12 = Find(dump, base + "Nodes/12");
    ASSERT_TRUE(node12);
    EXPECT_FALSE((*Find(dump, base + "Nodes/12/Id"))["activeSelf"].get<bool>());
    EXPECT_EQ(graph->GetNode(12)->transform().localPosition.x, 600);
    // Action 12 is in focus before the scripts do anything; it is compared again after Play.
    EXPECT_TRUE(graph->GetNode(12)->IsFocus);
    // Drawn: every line has its segments beside its arrow.
    auto* line = Find(dump, base + "Lines/12.1-14");
    ASSERT_TRUE(line);
    // A line of n points has n - 1 segments, plus one arrow: 4 points would give 3 + 1 = 4
    // children.
    EXPECT_EQ((*line)["children"].size(), 1u + graph->GetLine("12.1-14")->Points.size() - 1);

    // Play hides the tails of 12 and then switches 12.1-14 back on, so the order of its calls
    // decides which lines the second dump shows.
    auto played = lua->DoString("return Play()");
    // Read after Play has put the focus on 15: focusing one node does not take the focus from
    // another.
    EXPECT_TRUE(played.at(0).AsBool());
    EXPECT_EQ(played.at(1).AsInteger(), 12);
    EXPECT_EQ(played.at(2).AsInteger(), 1);
    EXPECT_EQ(played.at(3).AsInteger(), 14);
    EXPECT_EQ(played.at(4).AsInteger(), 2);
    EXPECT_TRUE(played.at(5).AsBool());
    EXPECT_TRUE(graph->GetNode(15)->IsFocus);
    // ReverseFixFromPolyline ends with the line's points equal to those of its polyline.
    EXPECT_EQ(graph->GetLine("12.1-14")->Points, graph->GetLine("12.1-14")->Polyline()->PointList);

    // Assigning a new dump ends the life of the old entries, so node12 and line must not be used
    // below this point.
    dump = uikit::Dump(*root);
    EXPECT_FALSE((*Find(dump, base + "Nodes/14"))["activeSelf"].get<bool>());
    // Play names neither this line nor action 16: the line went out of sight when node 14 was
    // hidden.
    EXPECT_FALSE((*Find(dump, base + "Lines/14.2-16"))["activeSelf"].get<bool>());
    EXPECT_FALSE((*Find(dump, base + "Lines/12.0-15"))["activeSelf"].get<bool>());
    const auto& shown = *Find(dump, base + "Lines/12.1-14");
    EXPECT_TRUE(shown["activeSelf"].get<bool>());
    const nlohmann::ordered_json active = {0.5764706f, 0.19215687f, 0.99607843f, 1.0f};
    size_t coloured = 0;
    for (const auto& child : shown["children"]) {
        // The arrow is drawn by a sprite and the segments by textures, so the child's name decides
        // which component to look at for the colour.
        auto widget =
            Component(child, child["path"].get<std::string>().ends_with("Arrow") ? "UISprite" : "UITexture");
        // Stops the test here, since the loop below indexes into the widget's colour.
        ASSERT_FALSE(widget.is_null()) << child["path"];
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(widget["color"][i].get<float>(), active[i].get<float>(), 1e-3);
        ++coloured;
    }
    EXPECT_EQ(coloured, shown["children"].size());
}

}  // namespace
}  // namespace storytest
