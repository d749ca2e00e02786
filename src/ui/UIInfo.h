#pragma once

#include <cstdint>
#include <string>

namespace FrameWork {

// One row of the window table.
struct UIInfo {
    int32_t ID = 0;
    std::string ClassName;
    std::string ResPath;
    std::string ViewName;
};

}  // namespace FrameWork
