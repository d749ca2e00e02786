#pragma once
#include <cstdint>

namespace FrameWork {

// The device quality level.
enum class ApplicationQuality : int32_t {
    UnKnow = 0,
    Low = 1,
    Medium = 2,
    High = 3,
};

}  // namespace FrameWork
