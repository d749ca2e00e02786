#pragma once

#include <cstdint>

namespace FrameWork {

// Device-wide rendering choices the effects read when they switch on.
struct GraphicsConfig {
    // How `TransParentShadow` shadows: 2 the transparent-shadow buffer,
    // 1 the built-in shadow-map buffer, any other value none.
    static inline int32_t ShadowCammandType = 0;
};

}  // namespace FrameWork
