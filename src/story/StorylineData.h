#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "story/ActionGraphNodeData.h"

namespace FrameWork {
class Table;
}

namespace Lumara {

// The graph of one story: a node per row of its story table, in row order,
// linked from the root action through the options' child ids.
class StorylineData {
public:
    // Answers the "Path" of a picture id, or throws when it has no row.
    using PictureLookup = std::function<std::string(int32_t pictureID)>;

    explicit StorylineData(int32_t storyID) : m_storyID(storyID) {}

    // Makes the nodes from the story table's rows, then links them from the
    // root. Throws, naming the story and row or action, on a table that does
    // not describe a story; the object is then not to be used.
    void Build(const FrameWork::Table& storyTable, const PictureLookup& picture, int32_t firstActionID);

    // The node, or null when the story has no such action.
    ActionGraphNodeData* GetNodeData(int32_t actionID) const;
    // The node, or an error naming the story and the action.
    ActionGraphNodeData& Node(int32_t actionID) const;

    int32_t StoryID() const { return m_storyID; }
    ActionGraphNodeData* Root() const { return m_root; }
    // Action ids in table row order (a repeated id keeps its first place).
    const std::vector<int32_t>& Order() const { return m_order; }
    // Distinct level ids in row order of first appearance.
    std::vector<int32_t> Sections() const;

    // The options' texts, split at every "|" with empty parts kept.
    static std::vector<std::string> SplitParts(const std::string& text);
    // A decimal integer with blanks around and a sign allowed; 0 otherwise
    // (also when it does not fit 32 bits).
    static int32_t ParseInt(const std::string& text);
    // "true" in any letter case with blanks around; anything else is false.
    static bool ParseBool(const std::string& text);

    static constexpr int kMaxOptions = 5;

private:
    void CreateNodes(const FrameWork::Table& storyTable, const PictureLookup& picture);
    void LinkNodes(int32_t firstActionID);
    void RecursionLinkNodes(ActionGraphNodeData& node);

    int32_t m_storyID;
    std::vector<int32_t> m_order;
    std::unordered_map<int32_t, std::unique_ptr<ActionGraphNodeData>> m_nodes;
    ActionGraphNodeData* m_root = nullptr;
};

}  // namespace Lumara
