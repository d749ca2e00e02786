/*
 * Answers questions about a story by building a graph from its tables once and reading nodes out
 * of that graph. GetStorylineData does the building: it fetches the story table and the first
 * action id, hands both to StorylineData::Build with a picture lookup, and caches the result.
 * Node, Option and ParentAt then turn ids and positions into checked references, and the small
 * getters copy one field from them. Tables are cached in the shared instance, while graphs and
 * first action ids are cached in whichever instance was asked.
 */
#include "story/StoryLineDataHelper.h"

#include <stdexcept>

#include "content/LocalDataManager.h"
#include "content/Table.h"
#include "content/TableData.h"
#include "content/TableRecord.h"
#include "framework/FrameWorkConfig.h"
#include "framework/GameConfig.h"
#include "framework/LMDebuger.h"
#include "story/StoryCells.h"

namespace Lumara {

namespace {

// Throws instead of handing back null, so callers can chain on the result without a check of their
// own.
FrameWork::LocalDataManager& Tables() {
    auto* tables = FrameWork::LocalDataManager::Instance();
    if (!tables)
        throw std::runtime_error("The story tables cannot be read: the data-table manager is not running.");
    return *tables;
}

// Asked again on every load instead of being kept, so a config that appears later is used from
// then on; until then ".csv" applies.
std::string TableExtension() {
    auto* config = FrameWork::GameConfig::Config();
    return config ? config->tableExtension() : ".csv";
}

// Makes the middle of an index error, and the caller adds the noun: OutOf("option", 3, 3) gives
// "option 3 is outside its 3", to which Option appends " options."
std::string OutOf(const std::string& what, int32_t index, size_t size) {
    return what + " " + std::to_string(index) + " is outside its " + std::to_string(size);
}

// A table object can exist without its keys, so both are checked before a table counts as usable.
bool Loaded(const std::shared_ptr<FrameWork::Table>& table) {
    return table && table->keys();
}

int32_t IntOf(const FrameWork::TableRecord& row, const char* column) {
    return CellInt(row.Get(column));
}

}  // namespace

const std::shared_ptr<StoryLineDataHelper>& StoryLineDataHelper::Instance() {
    static const std::shared_ptr<StoryLineDataHelper> shared = std::make_shared<StoryLineDataHelper>();
    return shared;
}

// Story 12 gives "serverstorylines_12". StoryTable passes this name to GetTable as it is, while
// the first-action name gets its extension in LoadWithExtension.
std::string StoryLineDataHelper::StoryTableName(int32_t storyID) {
    return "serverstorylines_" + std::to_string(storyID);
}

std::string StoryLineDataHelper::FirstActionTableName(int32_t storyID) {
    return "firststorylineids_" + std::to_string(storyID);
}

// Callers pass the bare name; with the default extension "res_img" becomes "res_img.csv".
std::shared_ptr<FrameWork::Table> StoryLineDataHelper::LoadWithExtension(const std::string& name) {
    return Tables().RawGetTable(name + TableExtension());
}

std::shared_ptr<FrameWork::Table> StoryLineDataHelper::StoryTable(int32_t storyID) {
    auto it = m_storyTables.find(storyID);
    // The result is stored before it is checked, so a failed load is remembered and later calls
    // throw without loading again until Clear runs.
    if (it == m_storyTables.end())
        it = m_storyTables.emplace(storyID, Tables().GetTable(StoryTableName(storyID))).first;
    if (!Loaded(it->second))
        throw std::runtime_error("Story " + std::to_string(storyID) + ": its story table '" +
                                 StoryTableName(storyID) + "' did not load.");
    return it->second;
}

std::shared_ptr<FrameWork::Table> StoryLineDataHelper::FirstActionTable(int32_t storyID) {
    auto it = m_firstActionTables.find(storyID);
    if (it == m_firstActionTables.end())
        it = m_firstActionTables.emplace(storyID, LoadWithExtension(FirstActionTableName(storyID))).first;
    // The row count is part of the check because ReadFirstAction takes row 0 without looking.
    if (!Loaded(it->second) || it->second->count() == 0)
        throw std::runtime_error("Story " + std::to_string(storyID) + ": its first-action table '" +
                                 FirstActionTableName(storyID) + TableExtension() +
                                 "' is missing or has no rows.");
    return it->second;
}

int32_t StoryLineDataHelper::ReadFirstAction(int32_t storyID) {
    auto table = FirstActionTable(storyID);
    // Only the first row is read; further rows have no effect.
    auto row = table->queryIndex(0);
    if (!row->HasValue("firstStoryLineActionId"))
        throw std::runtime_error("Story " + std::to_string(storyID) +
                                 ": its first-action table has no column 'firstStoryLineActionId'.");
    return IntOf(*row, "firstStoryLineActionId");
}

// Cheaper than building the graph, but the id is not compared with the story table here; LinkNodes
// does that during a build.
int32_t StoryLineDataHelper::GetFirstAction(int32_t storyID) {
    if (auto it = m_firstActions.find(storyID); it != m_firstActions.end()) return it->second;
    const int32_t first = Instance()->ReadFirstAction(storyID);
    // Reached only when the read succeeded, so a failure is not stored and the next call reads
    // again.
    m_firstActions[storyID] = first;
    return first;
}

std::shared_ptr<StorylineData> StoryLineDataHelper::GetStorylineData(int32_t storyID) {
    if (auto it = m_stories.find(storyID); it != m_stories.end()) return it->second;
    // Tables come through the shared instance, whoever builds.
    StoryLineDataHelper& shared = *Instance();
    auto table = shared.StoryTable(storyID);
    const int32_t first = shared.ReadFirstAction(storyID);
    // One picture table serves every picture lookup of this build.
    std::shared_ptr<FrameWork::Table> pictures;
    // A flag of its own, because a failed load leaves the pointer null and a null test would load
    // the table again for the next picture. A story whose rows all have picture 0 does not load
    // the table at all.
    bool picturesLoaded = false;
    auto picture = [&](int32_t id) -> std::string {
        if (!picturesLoaded) {
            pictures = shared.GetResImgTable();
            picturesLoaded = true;
        }
        // A table that did not load and an id without a row both end in the error below.
        auto row = Loaded(pictures) ? pictures->query(id) : nullptr;
        if (!row || !row->HasValue("Path"))
            throw std::runtime_error("Story " + std::to_string(storyID) + ": picture " + std::to_string(id) +
                                     " has no row in 'res_img" + TableExtension() + "'.");
        return CellText(row->Get("Path"));
    };
    auto story = std::make_shared<StorylineData>(storyID);
    // The lookup captures locals by reference, so it is valid only during this call; Build uses it
    // while creating nodes and does not keep it.
    story->Build(*table, picture, first);
    // Both caches are written after Build returns, so a build that throws cannot leave a
    // half-linked graph for the next caller.
    m_firstActions[storyID] = first;
    m_stories[storyID] = story;
    return story;
}

// The pointer returned by GetStorylineData is a temporary, so the reference stays valid because
// m_stories also owns the story. After Clear it may dangle, which is why the public getters return
// copies.
const ActionGraphNodeData& StoryLineDataHelper::Node(int32_t storyID, int32_t actionID) {
    return GetStorylineData(storyID)->Node(actionID);
}

const SelectionInfo& StoryLineDataHelper::Option(int32_t storyID, int32_t actionID, int32_t index) {
    const auto& node = Node(storyID, actionID);
    // The negative test comes before the cast to an unsigned type. An action with three options
    // accepts 0 to 2.
    if (index < 0 || static_cast<size_t>(index) >= node.options.size())
        throw std::runtime_error("Story " + std::to_string(storyID) + ", action " + std::to_string(actionID) +
                                 ": " + OutOf("option", index, node.options.size()) + " options.");
    return node.options[static_cast<size_t>(index)];
}

// Turns a position in the node's parent list into that parent's action id.
int32_t StoryLineDataHelper::ParentAt(const ActionGraphNodeData& node, int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= node.parents.size())
        throw std::runtime_error("Story " + std::to_string(node.StoryID) + ", action " +
                                 std::to_string(node.ActionID) + ": " +
                                 OutOf("parent", index, node.parents.size()) + " parents.");
    return node.parents[static_cast<size_t>(index)];
}

// Counts table rows, not graph nodes: an action id that occurs in two rows counts twice here but
// has one node.
int32_t StoryLineDataHelper::GetActionsCount(int32_t storyID) {
    return Instance()->StoryTable(storyID)->count();
}

// Works on the table without building the graph, so a repeated action id is returned for each of
// its rows.
int32_t StoryLineDataHelper::GetActionIDByIndex(int32_t storyID, int32_t index) {
    auto table = Instance()->StoryTable(storyID);
    const int32_t count = table->count();
    if (index < 0 || index >= count)
        throw std::runtime_error("Story " + std::to_string(storyID) + ": row index " + std::to_string(index) +
                                 " is outside 0 to " + std::to_string(count - 1) + ".");
    return IntOf(*table->queryIndex(index), "actionId");
}

// An empty "childs" cell still splits into one empty part, so Build gives such an action one
// option with child id 0.
int32_t StoryLineDataHelper::GetChildActionCount(int32_t storyID, int32_t actionID) {
    return static_cast<int32_t>(Node(storyID, actionID).options.size());
}

int32_t StoryLineDataHelper::GetChildAction(int32_t storyID, int32_t actionID, int32_t index) {
    return Option(storyID, actionID, index).ActionID;
}

std::string StoryLineDataHelper::GetDesc(int32_t storyID, int32_t actionID, int32_t index) {
    return Option(storyID, actionID, index).Desc;
}

std::string StoryLineDataHelper::GetUnlockCondition(int32_t storyID, int32_t actionID, int32_t index) {
    return Option(storyID, actionID, index).UnlockCondition;
}

bool StoryLineDataHelper::IsEnding(int32_t storyID, int32_t actionID, int32_t index) {
    return Option(storyID, actionID, index).IsEnd;
}

// Build looks up a path only for a non-zero picture id, so a row with picture 0 keeps the path its
// node was constructed with.
std::string StoryLineDataHelper::GetImg(int32_t storyID, int32_t actionID) {
    return Node(storyID, actionID).ImgPath;
}

int32_t StoryLineDataHelper::GetChapterIDByStoryAction(int32_t storyID, int32_t actionID) {
    return Node(storyID, actionID).ChapterID;
}

int32_t StoryLineDataHelper::GetLevelIDByStoryAction(int32_t storyID, int32_t actionID) {
    return Node(storyID, actionID).LevelID;
}

std::vector<int32_t> StoryLineDataHelper::GetSectionsInStory(int32_t storyID) {
    return GetStorylineData(storyID)->Sections();
}

std::shared_ptr<FrameWork::Table> StoryLineDataHelper::GetStoryLineTable(int32_t storyID) {
    return Instance()->StoryTable(storyID);
}

std::shared_ptr<FrameWork::Table> StoryLineDataHelper::GetResImgTable() {
    // The previous copy is dropped, not disposed: a script may still hold it.
    m_resImgTable = LoadWithExtension("res_img");
    return m_resImgTable;
}

// Affects this instance only, so tables loaded through the shared instance stay cached when
// another instance is cleared. The picture and section tables are left alone because each request
// replaces them anyway.
void StoryLineDataHelper::Clear() {
    m_stories.clear();
    m_firstActions.clear();
    m_firstActionTables.clear();
    m_storyTables.clear();
}

int32_t StoryLineDataHelper::GetParentCounts(int32_t storyID, int32_t actionID) {
    return static_cast<int32_t>(Node(storyID, actionID).parents.size());
}

int32_t StoryLineDataHelper::GetParent(int32_t storyID, int32_t actionID, int32_t index) {
    return ParentAt(Node(storyID, actionID), index);
}

// The idParent argument is a position in the parent list, not an action id. With parents 4 and 9,
// idParent 1 asks for the options of action 9 that lead here; a parent without an option list
// counts as 0.
int32_t StoryLineDataHelper::GetParentSelectionCount(int32_t storyID, int32_t actionID, int32_t idParent) {
    const auto& node = Node(storyID, actionID);
    const auto* options = node.ParentOptions(ParentAt(node, idParent));
    return options ? static_cast<int32_t>(options->size()) : 0;
}

int32_t StoryLineDataHelper::GetParentSelection(int32_t storyID, int32_t actionID, int32_t idParent,
                                                int32_t idSelection) {
    const auto& node = Node(storyID, actionID);
    const int32_t parent = ParentAt(node, idParent);
    const auto* options = node.ParentOptions(parent);
    // A missing list is treated as size 0, so the check below rejects every idSelection before the
    // pointer is used.
    const size_t size = options ? options->size() : 0;
    if (idSelection < 0 || static_cast<size_t>(idSelection) >= size)
        throw std::runtime_error("Story " + std::to_string(storyID) + ", action " + std::to_string(actionID) +
                                 ", parent " + std::to_string(parent) + ": " +
                                 OutOf("option", idSelection, size) + " options leading here.");
    return (*options)[static_cast<size_t>(idSelection)];
}

int32_t StoryLineDataHelper::GetOrder(int32_t sectionID) {
    m_sectionTable = LoadWithExtension("section");
    auto row = Loaded(m_sectionTable) ? m_sectionTable->query(sectionID) : nullptr;
    // A table that did not load, a missing row and a missing "sort" value all take this path,
    // which logs instead of throwing so a layout can carry on.
    if (!row || !row->HasValue("sort")) {
        FrameWork::LMDebuger::Log("levelId: " + std::to_string(sectionID) + " not exist!!!");
        return kNoOrder;
    }
    return IntOf(*row, "sort");
}

}  // namespace Lumara
