#pragma once
#include <cstdint>
#include <string>

namespace FrameWork {

// Where a bundle is loaded from.
enum class RountingType : int32_t {
    Local = 0,   // the packaged bundle root
    Update = 1,  // the download folder
    Web = 2,     // not stored on the device; no local path
};

// The member name, or the number for a value outside the set.
std::string RountingTypeName(RountingType type);

}  // namespace FrameWork
