#pragma once
#include <cstdint>

namespace FrameWork {

// How much the logger shows: NONE nothing, Info everything from information
// up, Warnning warnings and errors, ERROR errors only, FULL everything.
enum class LoggerLevel : int32_t {
    NONE = 0,
    Info = 1,
    Warnning = 2,
    ERROR = 3,
    FULL = 4,
};

}  // namespace FrameWork
