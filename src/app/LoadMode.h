#pragma once
#include <cstdint>

namespace FrameWork {

// How the running (or last) scene switch was started.
enum class LoadMode : int32_t {
    NONE = 0,
    SYN = 1,
    ASY = 2,
};

}  // namespace FrameWork
