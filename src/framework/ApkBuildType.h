#pragma once
#include <cstdint>

namespace FrameWork {

// The package's build kind. Only GoolgePlay changes behaviour here: packaged
// content then lives in the expansion archive instead of the package.
enum class ApkBuildType : int32_t {
    Normal = 0,
    Mini = 1,
    NormalCompression = 2,
    GoolgePlay = 3,
    GoolgePlay_AAB = 4,
    ArtTest = 5,
};

}  // namespace FrameWork
