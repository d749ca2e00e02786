#pragma once
#include <cstdint>

namespace FrameWork {

// Where a log line comes from; a LogerConfig mask selects which tags show.
enum class LoggeTag : int32_t {
    NONE = 0,
    NET = 1,
    SDK = 2,
    FRAMEWORK = 4,
    GameInfo = 8,
    Audio = 16,
    EDITOR = 32,
    All = -1,
};

constexpr LoggeTag operator|(LoggeTag a, LoggeTag b) {
    return static_cast<LoggeTag>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr LoggeTag operator&(LoggeTag a, LoggeTag b) {
    return static_cast<LoggeTag>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}

}  // namespace FrameWork
