/*
 * Builds binary data in memory at a movable position. Writes end in one copy routine that
 * overwrites existing bytes and grows the buffer only past its end, so a caller can seek back and
 * patch an offset.
 */
#include "content/ByteWriter.h"

#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace FrameWork {

static_assert(std::endian::native == std::endian::little, "the writers assume a little-endian host");

void ByteWriter::Seek(size_t position) {
    if (position > m_data.size()) m_data.resize(position, '\0');
    m_pos = position;
}

void ByteWriter::Put(const void* bytes, size_t count) {
    if (m_pos + count > m_data.size()) m_data.resize(m_pos + count, '\0');
    std::memcpy(m_data.data() + m_pos, bytes, count);
    m_pos += count;
}

void ByteWriter::Write7BitEncodedInt(uint32_t value) {
    while (value >= 0x80) {
        // The cast keeps the low eight bits: 300 is written as 0xAC, then 0x02.
        WriteByte(static_cast<uint8_t>(value | 0x80));
        value >>= 7;
    }
    WriteByte(static_cast<uint8_t>(value));
}

void ByteWriter::WriteString(std::string_view text) {
    if (text.size() > std::numeric_limits<uint32_t>::max())
        throw std::length_error("Failed to write a string: it is longer than a 32-bit count describes.");
    Write7BitEncodedInt(static_cast<uint32_t>(text.size()));
    Put(text.data(), text.size());
}

}  // namespace FrameWork
