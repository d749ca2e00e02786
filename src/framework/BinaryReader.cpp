/*
 * Decodes the length prefix of strings, lowest seven bits first, and moves the position on only
 * through the checked reads of the header.
 */
#include "framework/BinaryReader.h"

namespace FrameWork {

uint32_t BinaryReader::Read7BitEncodedInt() {
    uint64_t value = 0;
    for (int i = 0; i < 5; ++i) {
        uint8_t b = ReadByte();
        // Bytes AC 02 give 0x2C + (2 << 7) = 44 + 256 = 300.
        value |= static_cast<uint64_t>(b & 0x7F) << (7 * i);
        if ((b & 0x80) == 0) {
            // Five groups carry 35 bits; a length needs 32.
            if (value > UINT32_MAX) throw EndOfStreamError();
            return static_cast<uint32_t>(value);
        }
    }
    throw EndOfStreamError();
}

std::string_view BinaryReader::ReadStringView() {
    uint32_t length = Read7BitEncodedInt();
    return ReadBytes(length);
}

}  // namespace FrameWork
