#pragma once
#include <cstdint>

namespace FrameWork {

// Cache flags of a bundle for one quality level (4 bits in a record).
enum class AssetBundleCacheType : uint32_t {
    NONE = 0,
    RESIDENT = 1,  // stays in the default cache
    TEMP = 2,
    Inside = 4,  // stays in the inside cache
};

}  // namespace FrameWork
