/*
 * Lays out a story as columns of node views. Nodes, lines and depths are filled in first; the
 * refresh steps then combine them with the story data from the shared StoryLineDataHelper.
 * RefreshOrder ranks the nodes and RefreshLevelOrder sorts the levels, and both must run before
 * RefreshPosition, which reads their results. RefreshFocus comes last because it compares the
 * positions set there.
 */
#include "story/ActionGraph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "platform/host/Transform.h"
#include "platform/uikit/UikitFields.h"
#include "story/ActionGraphLine.h"
#include "story/ActionGraphNode.h"
#include "story/StoryLineDataHelper.h"

namespace Lumara {

namespace {

// A weak pointer, so being the editor instance does not keep a graph alive; EditorInstance returns
// null once its last owner is gone.
std::weak_ptr<ActionGraph>& EditorSlot() {
    static std::weak_ptr<ActionGraph> instance;
    return instance;
}

template <class T>
void AddOnce(std::vector<T>& list, const T& value) {
    // Keeps the order of first appearance, which later settles ties between levels.
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

}  // namespace

void ActionGraph::SetEditorInstance(const std::shared_ptr<ActionGraph>& graph) {
    EditorSlot() = graph;
}

std::shared_ptr<ActionGraph> ActionGraph::EditorInstance() {
    return EditorSlot().lock();
}

void ActionGraph::AddNode(int32_t actionID, const std::shared_ptr<ActionGraphNode>& node) {
    // The hash map has no stable order, so first insertion is tracked separately. The test must
    // come before the assignment below, because operator[] would already have added the key.
    if (!m_nodes.contains(actionID)) m_nodeOrder.push_back(actionID);
    m_nodes[actionID] = node;
}

void ActionGraph::AddLine(const std::string& key, const std::shared_ptr<ActionGraphLine>& line) {
    if (!m_lines.contains(key)) m_lineOrder.push_back(key);
    m_lines[key] = line;
}

std::shared_ptr<ActionGraphNode> ActionGraph::GetNode(int32_t actionID) const {
    auto it = m_nodes.find(actionID);
    return it == m_nodes.end() ? nullptr : it->second.Get();
}

std::shared_ptr<ActionGraphLine> ActionGraph::GetLine(const std::string& key) const {
    auto it = m_lines.find(key);
    return it == m_lines.end() ? nullptr : it->second.Get();
}

// From 12, option 1, to 15 gives "12.1-15". The separators keep apart numbers that would otherwise
// run together, such as 1 and 23 against 12 and 3.
std::string ActionGraph::MakeKeyForLine(int32_t from, int32_t option, int32_t to) {
    return std::to_string(from) + "." + std::to_string(option) + "-" + std::to_string(to);
}

std::shared_ptr<ActionGraph> ActionGraph::FindActionGraph(const host::Transform* t) {
    // Starts with t's own object and climbs parent by parent, so the nearest graph wins. A null t
    // skips the loop.
    for (const host::SceneObject* object = t ? t->Owner() : nullptr; object;
         object = object->transform().Parent())
        if (auto graph = object->GetComponent<ActionGraph>()) return graph;
    return nullptr;
}

void ActionGraph::CleanUp() {
    // The helper is a shared instance, so this reaches beyond the present graph. StoryID,
    // RootNode, the offsets and the templates are kept.
    StoryLineDataHelper::Instance()->Clear();
    m_nodes.clear();
    m_nodeOrder.clear();
    m_lines.clear();
    m_lineOrder.clear();
    m_depths.clear();
    m_levelMap.clear();
    m_levelList.clear();
    m_levelDepths.clear();
}

void ActionGraph::CleanUpVisited() {
    for (const auto& [id, ref] : m_nodes)
        if (auto node = ref.Get()) node->Visited = false;
}

bool ActionGraph::Compare(const ActionGraphNode& a, const ActionGraphNode& b) {
    // A larger Order sorts first. The strict comparison is required by the sort, and nodes with
    // equal Order keep the sequence of their depth list.
    return a.Order > b.Order;
}

// Gives each node a number built from the choices that lead to it, each level adding a digit.
// Depths are walked from the shallowest because a child reads its parents' Order, so parents must
// be listed at an earlier depth. A listed node without parents gets 0.
void ActionGraph::RefreshOrder() {
    auto& helper = *StoryLineDataHelper::Instance();
    if (auto root = RootNode.Get()) root->Order = static_cast<float>(helper.GetFirstAction(StoryID));
    for (const auto& ids : m_depths)
        for (int32_t id : ids) {
            auto node = GetNode(id);
            if (!node) continue;
            double order = 0;
            const int32_t parents = helper.GetParentCounts(StoryID, id);
            for (int32_t p = 0; p < parents; ++p) {
                auto parent = GetNode(helper.GetParent(StoryID, id, p));
                // Orders grow by a digit a level and leave the int32 range
                // after about ten; they are truncated as floating point.
                const double parentOrder = parent ? parent->Order : 0.0;
                // Ten times infinity would swallow the option, so a parent with a positive
                // infinite Order adds the option alone.
                const bool alone = std::isinf(parentOrder) && parentOrder > 0;
                const int32_t options = helper.GetParentSelectionCount(StoryID, id, p);
                for (int32_t s = 0; s < options; ++s) {
                    const double option = helper.GetParentSelection(StoryID, id, p, s);
                    // With a parent of Order 12, option 3 gives 123. If options 1 and 2 both lead
                    // here, the sum is 121 + 122 = 243. Several parents are added up in the same
                    // way.
                    order += alone ? option : option + 10.0 * std::trunc(parentOrder);
                }
            }
            node->Order = static_cast<float>(order);
        }
}

void ActionGraph::RefreshLevelOrder() {
    auto& helper = *StoryLineDataHelper::Instance();
    m_levelList.clear();
    m_levelDepths.clear();
    for (size_t depth = 0; depth < m_depths.size(); ++depth)
        for (int32_t id : m_depths[depth]) {
            const int32_t level = helper.GetLevelIDByStoryAction(StoryID, id);
            // If depth 0 holds level 7 and depth 1 holds levels 7 and 3, the list becomes 7, 3,
            // and the depths become 7: {0, 1} and 3: {1}.
            AddOnce(m_levelList, level);
            AddOnce(m_levelDepths[level], static_cast<int32_t>(depth));
        }
    // Each level's section row is read once; one without a row sorts last.
    std::map<int32_t, int32_t> sort;
    for (int32_t level : m_levelList) sort[level] = helper.GetOrder(level);
    // Levels with the same section order stay in the order they were first met.
    std::stable_sort(m_levelList.begin(), m_levelList.end(),
                     [&sort](int32_t a, int32_t b) { return sort[a] < sort[b]; });
    for (auto& [level, depths] : m_levelDepths) std::sort(depths.begin(), depths.end());
}

// Each pair of level and depth that has nodes to place takes one column, counted across all
// levels. Nodes at the same depth but in different levels therefore stand in different columns.
void ActionGraph::RefreshPosition() {
    auto& helper = *StoryLineDataHelper::Instance();
    std::set<int32_t> placed;
    int32_t column = 0;
    for (int32_t level : m_levelList) {
        for (int32_t depth : m_levelDepths[level]) {
            // SetDepths may have stored a shorter list since RefreshLevelOrder ran, so the saved
            // depth is checked before it is used as an index.
            if (depth < 0 || static_cast<size_t>(depth) >= m_depths.size()) continue;
            std::vector<std::shared_ptr<ActionGraphNode>> nodes;
            for (int32_t id : m_depths[static_cast<size_t>(depth)]) {
                // An id listed at several depths is placed only once, at the first column that
                // takes it.
                if (placed.contains(id) || helper.GetLevelIDByStoryAction(StoryID, id) != level) continue;
                auto node = GetNode(id);
                if (!node) continue;
                placed.insert(id);
                nodes.push_back(std::move(node));
            }
            // Skipped before the column advances, so an empty pair leaves no gap in the layout.
            if (nodes.empty()) continue;
            std::stable_sort(nodes.begin(), nodes.end(),
                             [](const auto& a, const auto& b) { return Compare(*a, *b); });
            const float n = static_cast<float>(nodes.size());
            for (size_t i = 0; i < nodes.size(); ++i) {
                // Centres the column on y = 0. With OffsetY 300, three nodes stand at -300, 0 and
                // 300, and two at -150 and 150; column 2 with OffsetX 300 is at x = 600.
                nodes[i]->transform().localPosition = {
                    OffsetX * static_cast<float>(column),
                    OffsetY * static_cast<float>(i) - OffsetY * (n - 1) * 0.5f, 0.0f};
                nodes[i]->Step = column;
            }
            ++column;
        }
    }
}

void ActionGraph::RefreshFocus() {
    auto& helper = *StoryLineDataHelper::Instance();
    m_levelMap.clear();
    // Groups the nodes that were added, not those in the depth lists, so a node missing from the
    // depths can also take the focus.
    for (int32_t id : m_nodeOrder) m_levelMap[helper.GetLevelIDByStoryAction(StoryID, id)].push_back(id);
    for (const auto& [level, ids] : m_levelMap) {
        std::shared_ptr<ActionGraphNode> leftmost;
        for (int32_t id : ids) {
            auto node = GetNode(id);
            if (!node) continue;
            node->IsFocus = false;
            // The strict comparison leaves the focus with the node added first when several share
            // the smallest x. Every node's flag is cleared on the way, so one per level is set at
            // the end.
            if (!leftmost || node->transform().localPosition.x < leftmost->transform().localPosition.x)
                leftmost = node;
        }
        if (leftmost) leftmost->IsFocus = true;
    }
}

// Reads only the settings and the object references. The node and line maps and the depths do not
// come from these fields; AddNode, AddLine and SetDepths supply them.
void ActionGraph::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    Component::ReadFields(fields, context);
    ReadIntField(fields, "StoryID", StoryID);
    uikit::ReadFloat(fields, "OffsetX", OffsetX);
    uikit::ReadFloat(fields, "OffsetY", OffsetY);
    ReadRefField(fields, "RootNode", context, RootNode);
    ReadRefField(fields, "ActionNodeTemplate", context, ActionNodeTemplate);
    ReadRefField(fields, "ActionLineTemplate", context, ActionLineTemplate);
    ReadRefField(fields, "TemplateOneOption", context, TemplateOneOption);
    ReadRefField(fields, "TemplateTwoOptions", context, TemplateTwoOptions);
    ReadRefField(fields, "TemplateThreeOptions", context, TemplateThreeOptions);
    ReadRefField(fields, "TemplateCGOption", context, TemplateCGOption);
    ReadRefField(fields, "TemplateEndingOption", context, TemplateEndingOption);
}

}  // namespace Lumara
