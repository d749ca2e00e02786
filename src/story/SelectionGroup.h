#pragma once
#include <cstdint>
#include <vector>

#include "story/ActionGraphNodeType.h"

namespace Lumara {

// Options shown together by one node view.
struct SelectionGroup {
    int32_t ActionID = 0;
    ActionGraphNodeType ActionType = ActionGraphNodeType::CG;
    std::vector<int32_t> Selections;  // option indexes, ascending
};

}  // namespace Lumara
