/*
 * Turns a compression value into text; a value matching no case leaves the switch and is printed
 * as its number.
 */
#include "content/CompressionType.h"

namespace FrameWork {

std::string CompressionTypeName(CompressionType type) {
    switch (type) {
        case CompressionType::Internal:
            return "Internal";
        case CompressionType::Compression:
            return "Compression";
    }
    return std::to_string(static_cast<int32_t>(type));
}

}  // namespace FrameWork
