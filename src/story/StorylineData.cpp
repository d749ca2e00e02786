/*
 * Turns the rows of a story table into nodes and links them into a graph. Build creates every node
 * before linking any, because an option may name an action from a later row. The map owns the
 * nodes, while the root and the links are plain pointers to them, and a separate id list keeps the
 * row order that the hash map loses. Static parsers split and read the cells that hold one part
 * per option.
 */
#include "story/StorylineData.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>

#include "content/Table.h"
#include "content/TableData.h"
#include "content/TableRecord.h"
#include "story/StoryCells.h"

namespace Lumara {

namespace {

// The result is a view into the caller's text and is valid only while that text lives.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Where a row is, for errors only (made when one is raised).
struct RowAt {
    int32_t storyID;
    int32_t index;
    const FrameWork::TableRecord& row;
    std::string Text() const {
        return "story " + std::to_string(storyID) + ", row " + std::to_string(index) + " ('" + row.MainKey() +
               "')";
    }
};

// A missing column stops the build here instead of passing for 0 or an empty text.
const FrameWork::TableData& Cell(const RowAt& at, std::string_view column) {
    auto cell = at.row.Get(column);
    if (!cell) throw std::runtime_error(at.Text() + ": the row has no column '" + std::string(column) + "'.");
    return *cell;
}

int32_t IntCell(const RowAt& at, std::string_view column) {
    return CellInt(Cell(at, column));
}

std::string TextCell(const RowAt& at, std::string_view column) {
    return CellText(Cell(at, column));
}

constexpr std::string_view kUnlockColumns[StorylineData::kMaxOptions] = {
    "otherData1", "otherData2", "otherData3", "otherData4", "otherData5"};

}  // namespace

// "12||15" gives "12", "" and "15", and an empty text gives one empty part, so the result always
// has at least one entry.
std::vector<std::string> StorylineData::SplitParts(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t bar = text.find('|', start);
        parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) return parts;
        start = bar + 1;
    }
}

int32_t StorylineData::ParseInt(const std::string& text) {
    std::string_view s = Trim(text);
    // from_chars accepts a minus but no plus, so the plus is dropped first: "+7" reads as 7.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return 0;
    int32_t value = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole text must be used up: "12a" stops after 12 and so gives 0, which the link walk
    // takes as no child.
    return error == std::errc() && end == s.data() + s.size() ? value : 0;
}

bool StorylineData::ParseBool(const std::string& text) {
    std::string_view s = Trim(text);
    static constexpr std::string_view kTrue = "true";
    // The lengths are compared first because this form of std::equal reads as many characters from
    // kTrue as the text has.
    return s.size() == kTrue.size() && std::equal(s.begin(), s.end(), kTrue.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

void StorylineData::Build(const FrameWork::Table& storyTable, const PictureLookup& picture,
                          int32_t firstActionID) {
    CreateNodes(storyTable, picture);
    LinkNodes(firstActionID);
}

void StorylineData::CreateNodes(const FrameWork::Table& storyTable, const PictureLookup& picture) {
    if (!storyTable.keys())
        throw std::runtime_error("Story " + std::to_string(m_storyID) + ": its story table did not load.");
    const int32_t count = storyTable.count();
    for (int32_t index = 0; index < count; ++index) {
        const auto row = storyTable.queryIndex(index);
        // Holds a reference to the row, so the row pointer above must live as long as this does.
        const RowAt at{m_storyID, index, *row};
        auto node = std::make_unique<ActionGraphNodeData>();
        node->StoryID = m_storyID;
        node->ActionID = IntCell(at, "actionId");
        node->ChapterID = IntCell(at, "chapterId");
        node->LevelID = IntCell(at, "levelId");
        const int32_t img = IntCell(at, "img");
        auto childs = SplitParts(TextCell(at, "childs"));
        auto desc = SplitParts(TextCell(at, "desc"));
        auto isEndless = SplitParts(TextCell(at, "isEndless"));
        std::string unlock[kMaxOptions];
        // All five columns are read whatever the number of options, so a row lacking "otherData5"
        // fails even when it has one option.
        for (int i = 0; i < kMaxOptions; ++i) unlock[i] = TextCell(at, kUnlockColumns[i]);
        // Reads the id through the node, so it must not be called after the node has been moved
        // into the map.
        auto action = [&] {
            return "story " + std::to_string(m_storyID) + ", action " + std::to_string(node->ActionID);
        };
        // Checked before the option loop, which indexes the fixed unlock array by option number.
        if (childs.size() > static_cast<size_t>(kMaxOptions))
            throw std::runtime_error(action() + ": 'childs' has " + std::to_string(childs.size()) +
                                     " options; an action has at most 5.");
        // Too few parts is an error, while surplus parts are ignored: "childs" of "4|5" with
        // "desc" of "Stay" throws with 1 part for 2 options.
        for (const auto& [name, parts] : {std::pair{"desc", &desc}, std::pair{"isEndless", &isEndless}})
            if (parts->size() < childs.size())
                throw std::runtime_error(action() + ": '" + name + "' has " + std::to_string(parts->size()) +
                                         " parts for " + std::to_string(childs.size()) + " options.");
        // Picture 0 means none and skips the lookup, which throws for an id without a row.
        if (img != 0) node->ImgPath = picture(img);
        node->options.reserve(childs.size());
        for (size_t i = 0; i < childs.size(); ++i) {
            SelectionInfo option;
            option.ActionID = ParseInt(childs[i]);
            option.Index = static_cast<int32_t>(i);
            option.Desc = std::move(desc[i]);
            option.IsEnd = ParseBool(isEndless[i]);
            option.UnlockCondition = std::move(unlock[i]);
            node->options.push_back(std::move(option));
        }
        node->ParseSelectionGroups();
        const int32_t id = node->ActionID;
        // Indexing makes an empty slot for a new id, and only then is the id added to the order. A
        // later row with the same id replaces the node: rows 4, 9, 4 give the order 4, 9 with
        // action 4 taken from the third row.
        auto& slot = m_nodes[id];
        if (!slot) m_order.push_back(id);
        slot = std::move(node);
    }
}

void StorylineData::LinkNodes(int32_t firstActionID) {
    m_root = GetNodeData(firstActionID);
    if (!m_root)
        throw std::runtime_error("Story " + std::to_string(m_storyID) + ": its first action " +
                                 std::to_string(firstActionID) + " names no row of the story table.");
    RecursionLinkNodes(*m_root);
}

void StorylineData::RecursionLinkNodes(ActionGraphNodeData& root) {
    // Depth first, as a recursive walk would go, but on an explicit stack so
    // a long chain of actions cannot exhaust the native stack. A node is
    // marked when the walk enters it, so a cycle ends instead of looping;
    // on an acyclic story the links come out the same.
    struct Frame {
        ActionGraphNodeData* node;
        // Position of the option to follow when the walk comes back to this node.
        size_t next;
    };
    std::vector<Frame> stack;
    if (root.visited) return;
    root.visited = true;
    stack.push_back({&root, 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        ActionGraphNodeData& node = *top.node;
        if (top.next >= node.options.size()) {
            stack.pop_back();
            continue;
        }
        // The position moves on before a child is pushed, because push_back may reallocate the
        // stack and leave "top" dangling. The node itself is owned by the map and does not move.
        const SelectionInfo& option = node.options[top.next++];
        if (option.ActionID == 0) continue;
        ActionGraphNodeData* child = GetNodeData(option.ActionID);
        // A child id without a row is skipped, whereas a first action without a row throws.
        if (!child) continue;
        // Links are added even when the child was visited before. If 1 leads to 2 and 3 and both
        // lead to 4, the walk enters 4 through 2 and still records 3 as a parent.
        node.AddChild(child);
        child->AddParent(node.ActionID, option.Index);
        if (!child->visited) {
            child->visited = true;
            stack.push_back({child, 0});
        }
    }
}

// The map keeps ownership, so the pointer must not outlive this story.
ActionGraphNodeData* StorylineData::GetNodeData(int32_t actionID) const {
    auto it = m_nodes.find(actionID);
    return it == m_nodes.end() ? nullptr : it->second.get();
}

ActionGraphNodeData& StorylineData::Node(int32_t actionID) const {
    if (auto* node = GetNodeData(actionID)) return *node;
    throw std::runtime_error("Story " + std::to_string(m_storyID) + " has no action " +
                             std::to_string(actionID) + ".");
}

std::vector<int32_t> StorylineData::Sections() const {
    std::vector<int32_t> levels;
    // Covers all nodes, including those the walk from the root did not reach. Levels 3, 3, 7, 3
    // give 3, 7.
    for (int32_t id : m_order) {
        int32_t level = m_nodes.at(id)->LevelID;
        if (std::find(levels.begin(), levels.end(), level) == levels.end()) levels.push_back(level);
    }
    return levels;
}

}  // namespace Lumara
