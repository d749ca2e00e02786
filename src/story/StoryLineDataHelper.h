#pragma once
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "story/StorylineData.h"

namespace FrameWork {
class Table;
}

namespace Lumara {

// Reads the story tables, builds one graph per story on first request, keeps
// it, and answers the scripts' and the graph views' questions about actions,
// options, parents and levels. Every per-action query builds the story first
// when it is not cached. Errors name the story, action or index; a story
// that fails to build leaves nothing cached but its tables.
class StoryLineDataHelper {
public:
    static inline const std::string nameActionID = "actionId";
    static inline const std::string nameChapterID = "chapterId";
    static inline const std::string nameLevelID = "levelId";
    static inline const std::string nameChilds = "childs";
    static inline const std::string nameDesc = "desc";
    static inline const std::string nameImg = "img";
    static inline const std::string nameOtherData = "otherData";
    static inline const std::string nameIsEndless = "isEndless";

    // What GetOrder answers for a level without a section row, so a layout
    // that sorts by it puts that level last.
    static constexpr int32_t kNoOrder = INT32_MAX;

    // The shared instance, made on first use.
    static const std::shared_ptr<StoryLineDataHelper>& Instance();

    std::shared_ptr<StorylineData> GetStorylineData(int32_t storyID);
    int32_t GetFirstAction(int32_t storyID);
    int32_t GetActionsCount(int32_t storyID);
    int32_t GetActionIDByIndex(int32_t storyID, int32_t index);
    int32_t GetChildActionCount(int32_t storyID, int32_t actionID);
    int32_t GetChildAction(int32_t storyID, int32_t actionID, int32_t index);
    std::string GetDesc(int32_t storyID, int32_t actionID, int32_t index);
    std::string GetUnlockCondition(int32_t storyID, int32_t actionID, int32_t index);
    bool IsEnding(int32_t storyID, int32_t actionID, int32_t index);
    std::string GetImg(int32_t storyID, int32_t actionID);
    int32_t GetChapterIDByStoryAction(int32_t storyID, int32_t actionID);
    int32_t GetLevelIDByStoryAction(int32_t storyID, int32_t actionID);
    std::vector<int32_t> GetSectionsInStory(int32_t storyID);
    std::shared_ptr<FrameWork::Table> GetStoryLineTable(int32_t storyID);
    // Loaded afresh on every call; null when missing.
    std::shared_ptr<FrameWork::Table> GetResImgTable();
    // Empties the story, first-action and table caches; the tables
    // themselves are not disposed (the table service keeps its own).
    void Clear();

    // Kept for the scripts that call them; they change nothing.
    void TriggerEvent(int32_t, int32_t) {}
    void SelectEvent(int32_t, int32_t, int32_t) {}
    void LastTriggerEvent(int32_t, int32_t) {}
    void Analyse(int32_t) {}
    void Reset(int32_t) {}
    bool IsRealSelected(int32_t, int32_t, int32_t) { return false; }

    // For the graph views.
    int32_t GetParentCounts(int32_t storyID, int32_t actionID);
    int32_t GetParent(int32_t storyID, int32_t actionID, int32_t index);
    int32_t GetParentSelectionCount(int32_t storyID, int32_t actionID, int32_t idParent);
    int32_t GetParentSelection(int32_t storyID, int32_t actionID, int32_t idParent, int32_t idSelection);
    // The "sort" of the level's section row, from a freshly loaded section
    // table; kNoOrder, with a log line, for a level without a row.
    int32_t GetOrder(int32_t sectionID);

    static std::string StoryTableName(int32_t storyID);
    static std::string FirstActionTableName(int32_t storyID);

private:
    const ActionGraphNodeData& Node(int32_t storyID, int32_t actionID);
    const SelectionInfo& Option(int32_t storyID, int32_t actionID, int32_t index);
    int32_t ParentAt(const ActionGraphNodeData& node, int32_t index) const;
    // The story table and the first-action table, cached per story, also
    // when they failed to load.
    std::shared_ptr<FrameWork::Table> StoryTable(int32_t storyID);
    std::shared_ptr<FrameWork::Table> FirstActionTable(int32_t storyID);
    int32_t ReadFirstAction(int32_t storyID);
    std::shared_ptr<FrameWork::Table> LoadWithExtension(const std::string& name);

    std::map<int32_t, std::shared_ptr<StorylineData>> m_stories;
    std::map<int32_t, int32_t> m_firstActions;
    std::map<int32_t, std::shared_ptr<FrameWork::Table>> m_firstActionTables;
    std::map<int32_t, std::shared_ptr<FrameWork::Table>> m_storyTables;
    std::shared_ptr<FrameWork::Table> m_resImgTable;
    std::shared_ptr<FrameWork::Table> m_sectionTable;
};

}  // namespace Lumara
