#pragma once
#include <cstdint>
#include <string>

namespace Lumara {

// One option of an action.
struct SelectionInfo {
    int32_t ActionID = 0;  // child action, 0 = none
    int32_t Index = 0;     // position in its action, from 0
    std::string Desc;
    std::string UnlockCondition;  // raw text, never interpreted here
    bool IsEnd = false;
};

}  // namespace Lumara
