#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace FrameWork {

// Little-endian writer into memory, the counterpart of BinaryReader. The
// file layouts write offsets back into bytes already written, so the writer
// can move its position; writing past the end grows the data (a gap is
// zero-filled). Files are written whole once the bytes are complete.
class ByteWriter {
public:
    size_t Position() const { return m_pos; }
    void Seek(size_t position);
    const std::string& Data() const { return m_data; }
    std::string Take() { return std::move(m_data); }

    void WriteByte(uint8_t value) { Put(&value, 1); }
    void WriteBoolean(bool value) { WriteByte(value ? 1 : 0); }
    void WriteInt32(int32_t value) { Put(&value, sizeof value); }
    void WriteUInt32(uint32_t value) { Put(&value, sizeof value); }
    // Unsigned LEB128: seven bits a byte, low group first.
    void Write7BitEncodedInt(uint32_t value);
    // The UTF-8 byte count as Write7BitEncodedInt, then the bytes. Raises
    // std::length_error for a text a 32-bit count cannot describe.
    void WriteString(std::string_view text);

private:
    void Put(const void* bytes, size_t count);

    std::string m_data;
    size_t m_pos = 0;
};

}  // namespace FrameWork
