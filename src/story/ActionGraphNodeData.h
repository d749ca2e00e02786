#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "story/SelectionGroup.h"
#include "story/SelectionInfo.h"

namespace Lumara {

// One action of a story graph, with its options, their groups and the links
// made by the story's walk. Children point into the same story's node map.
class ActionGraphNodeData {
public:
    // Rebuilds the groups: a picture action shows option 0 alone; otherwise
    // every ending has a group of its own, in option order, and all other
    // options share one group listed last.
    void ParseSelectionGroups();

    // Each link is recorded once, in the order the walk makes it.
    void AddChild(ActionGraphNodeData* child);
    void AddParent(int32_t parentID, int32_t option);

    const std::vector<int32_t>* ParentOptions(int32_t parentID) const;

    int32_t ActionID = 0;
    int32_t StoryID = 0;
    int32_t ChapterID = 0;
    int32_t LevelID = 0;
    std::string ImgPath;
    std::vector<SelectionInfo> options;
    std::vector<SelectionGroup> groups;
    std::vector<int32_t> parents;
    std::map<int32_t, std::vector<int32_t>> parentOptions;
    std::vector<ActionGraphNodeData*> children;
    bool visited = false;
};

}  // namespace Lumara
