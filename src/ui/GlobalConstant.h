#pragma once
#include <cstdint>

namespace FrameWork {

// Window settings read by the window managers.
struct GlobalConstant {
    enum class UIShowType : int32_t { NONE = 0, MASK = 1 };
    enum class UIStyle : int32_t { NORMAL = 1, HideOther = 2 };
    enum class LifeCycle : int32_t { Normal = 1, DontDestryOnLoad = 2 };
};

}  // namespace FrameWork
