#pragma once
#include <cstdint>
#include <string>

namespace FrameWork {

// Compression of a bundle; carried in its record, nothing branches on it.
enum class CompressionType : int32_t {
    Internal = 0,
    Compression = 1,
};

// The member name, or the number for a value outside the set.
std::string CompressionTypeName(CompressionType type);

}  // namespace FrameWork
