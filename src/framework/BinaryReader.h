#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace FrameWork {

// Reading past the data, or a length that claims more than is left.
class EndOfStreamError : public std::runtime_error {
public:
    EndOfStreamError() : std::runtime_error("Unable to read beyond the end of the stream.") {}
};

// Little-endian reader over bytes it does not own. Every read checks what
// remains first, so no claimed length or count from the data can make it
// read or allocate past the end.
class BinaryReader {
public:
    explicit BinaryReader(std::string_view data) : m_data(data) {}

    size_t Position() const { return m_pos; }
    size_t Remaining() const { return m_data.size() - m_pos; }
    size_t Length() const { return m_data.size(); }

    uint8_t ReadByte() {
        Need(1);
        return static_cast<uint8_t>(m_data[m_pos++]);
    }
    bool ReadBoolean() { return ReadByte() != 0; }
    int32_t ReadInt32() { return Read<int32_t>(); }
    uint32_t ReadUInt32() { return Read<uint32_t>(); }
    int64_t ReadInt64() { return Read<int64_t>(); }
    float ReadSingle() { return Read<float>(); }
    double ReadDouble() { return Read<double>(); }
    // Unsigned LEB128 of at most five bytes (a 32-bit length).
    uint32_t Read7BitEncodedInt();
    // A UTF-8 string: its byte count as Read7BitEncodedInt, then the bytes.
    std::string_view ReadStringView();
    std::string ReadString() { return std::string(ReadStringView()); }
    std::string_view ReadBytes(size_t count) {
        Need(count);
        auto out = m_data.substr(m_pos, count);
        m_pos += count;
        return out;
    }

private:
    void Need(size_t count) const {
        if (count > Remaining()) throw EndOfStreamError();
    }
    template <class T>
    T Read() {
        static_assert(std::endian::native == std::endian::little, "the readers assume a little-endian host");
        Need(sizeof(T));
        T value;
        std::memcpy(&value, m_data.data() + m_pos, sizeof(T));
        m_pos += sizeof(T);
        return value;
    }

    std::string_view m_data;
    size_t m_pos = 0;
};

}  // namespace FrameWork
