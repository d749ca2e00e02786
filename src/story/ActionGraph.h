#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/host/Component.h"
#include "story/ViewRef.h"

namespace Lumara {

class ActionGraphLine;
class ActionGraphNode;

// The root of a story graph view: the story shown, the layout pitch, and
// the maps from action ids to node views and from line keys to line views
// that the authoring step fills. The layout operations order, place and
// focus the node views from the story's data.
// Template fields: "StoryID", "OffsetX", "OffsetY" and object paths
// "RootNode", "ActionNodeTemplate", "ActionLineTemplate",
// "TemplateOneOption", "TemplateTwoOptions", "TemplateThreeOptions",
// "TemplateCGOption", "TemplateEndingOption".
class ActionGraph : public host::Component {
public:
    int32_t StoryID = 0;
    float OffsetX = 300.0f;
    float OffsetY = 300.0f;
    ViewRef<ActionGraphNode> ActionNodeTemplate;
    ViewRef<ActionGraphLine> ActionLineTemplate;
    ViewRef<ActionGraphNode> TemplateOneOption;
    ViewRef<ActionGraphNode> TemplateTwoOptions;
    ViewRef<ActionGraphNode> TemplateThreeOptions;
    ViewRef<ActionGraphNode> TemplateCGOption;
    ViewRef<ActionGraphNode> TemplateEndingOption;
    ViewRef<ActionGraphNode> RootNode;

    static void SetEditorInstance(const std::shared_ptr<ActionGraph>& graph);
    static std::shared_ptr<ActionGraph> EditorInstance();

    // Filling the maps (authoring step). A repeated id or key replaces the
    // view and keeps its place.
    void AddNode(int32_t actionID, const std::shared_ptr<ActionGraphNode>& node);
    void AddLine(const std::string& key, const std::shared_ptr<ActionGraphLine>& line);
    // Depth d lists its action ids at position d.
    void SetDepths(std::vector<std::vector<int32_t>> depths) { m_depths = std::move(depths); }

    std::shared_ptr<ActionGraphNode> GetNode(int32_t actionID) const;
    std::shared_ptr<ActionGraphLine> GetLine(const std::string& key) const;
    static std::string MakeKeyForLine(int32_t from, int32_t option, int32_t to);
    // The graph on t or on its nearest ancestor; null without one.
    static std::shared_ptr<ActionGraph> FindActionGraph(const host::Transform* t);

    // Also empties the story caches.
    void CleanUp();
    void CleanUpVisited();
    void RefreshFocus();
    void RefreshOrder();
    void RefreshLevelOrder();
    void RefreshPosition();
    static bool Compare(const ActionGraphNode& a, const ActionGraphNode& b);

    const std::vector<int32_t>& NodeIDs() const { return m_nodeOrder; }
    const std::vector<std::string>& LineKeys() const { return m_lineOrder; }
    const std::vector<std::vector<int32_t>>& Depths() const { return m_depths; }
    const std::vector<int32_t>& LevelList() const { return m_levelList; }
    const std::map<int32_t, std::vector<int32_t>>& LevelDepths() const { return m_levelDepths; }
    const std::map<int32_t, std::vector<int32_t>>& LevelMap() const { return m_levelMap; }

    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;

private:
    std::unordered_map<int32_t, ViewRef<ActionGraphNode>> m_nodes;
    std::vector<int32_t> m_nodeOrder;
    std::unordered_map<std::string, ViewRef<ActionGraphLine>> m_lines;
    std::vector<std::string> m_lineOrder;
    std::vector<std::vector<int32_t>> m_depths;
    std::map<int32_t, std::vector<int32_t>> m_levelMap;
    std::vector<int32_t> m_levelList;
    std::map<int32_t, std::vector<int32_t>> m_levelDepths;
};

}  // namespace Lumara
