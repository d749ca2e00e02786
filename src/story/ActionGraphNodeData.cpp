/*
 * Sorts an action's options into groups and records its links to parents and children without
 * duplicates. ParseSelectionGroups reads ActionID, ImgPath and the options, so they must be set
 * before it runs, and it must run again after they change.
 */
#include "story/ActionGraphNodeData.h"

#include <algorithm>

namespace Lumara {

void ActionGraphNodeData::ParseSelectionGroups() {
    groups.clear();
    // A picture takes precedence over the options: even endings among them get no group.
    if (!ImgPath.empty()) {
        groups.push_back({ActionID, ActionGraphNodeType::CG, {0}});
        return;
    }
    // With options 0, 1 and 2, of which 1 is an ending, the groups are End {1} and then Option {0,
    // 2}. An action with neither picture nor options gets no group.
    SelectionGroup shared{ActionID, ActionGraphNodeType::Option, {}};
    for (const auto& option : options) {
        if (option.IsEnd)
            groups.push_back({ActionID, ActionGraphNodeType::End, {option.Index}});
        else
            shared.Selections.push_back(option.Index);
    }
    if (!shared.Selections.empty()) groups.push_back(std::move(shared));
}

void ActionGraphNodeData::AddChild(ActionGraphNodeData* child) {
    if (std::find(children.begin(), children.end(), child) == children.end()) children.push_back(child);
}

void ActionGraphNodeData::AddParent(int32_t parentID, int32_t option) {
    if (std::find(parents.begin(), parents.end(), parentID) == parents.end()) parents.push_back(parentID);
    // Indexing the map creates an empty list for a new parent. A parent linked through options 0
    // and 2 appears once in parents and has the list {0, 2} here.
    auto& list = parentOptions[parentID];
    if (std::find(list.begin(), list.end(), option) == list.end()) list.push_back(option);
}

const std::vector<int32_t>* ActionGraphNodeData::ParentOptions(int32_t parentID) const {
    // Uses find instead of indexing, so asking about an unknown parent does not add an entry.
    auto it = parentOptions.find(parentID);
    return it == parentOptions.end() ? nullptr : &it->second;
}

}  // namespace Lumara
