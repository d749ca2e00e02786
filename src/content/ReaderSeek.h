#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

#include "framework/BinaryReader.h"

namespace FrameWork {

// Moves `reader` forward to an absolute offset stored in the data. The
// layouts store offsets so a reader can skip fields a later writer added;
// an offset may therefore only point between what was read already and the
// end of the data. Anything else raises std::out_of_range.
inline void SeekForward(BinaryReader& reader, int32_t offset, const char* what) {
    if (offset < 0 || static_cast<size_t>(offset) < reader.Position() ||
        static_cast<size_t>(offset) > reader.Length())
        throw std::out_of_range(std::string("Failed to read ") + what + ": offset " + std::to_string(offset) +
                                " lies outside " + std::to_string(reader.Position()) + ".." +
                                std::to_string(reader.Length()) + ".");
    reader.ReadBytes(static_cast<size_t>(offset) - reader.Position());
}

}  // namespace FrameWork
