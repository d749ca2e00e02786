#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace FrameWork {

// The payload of one network frame: a sequential writer or reader over an
// in-memory byte stream, the mode fixed at construction. Integers are
// little-endian, floats and doubles big-endian; strings and byte blocks go
// raw, with no length and no terminator, so the message layout belongs to
// the scripts.
//
// Every misuse throws: a fixed-size read past the end (std::out_of_range),
// a write on a read buffer or a read on a write buffer, or any use after
// Close (std::logic_error). The script bindings turn these into script errors.
class ByteBuffer {
public:
    // Write mode: an empty growable stream.
    ByteBuffer();
    // Read mode over a copy of `data`, positioned at 0.
    explicit ByteBuffer(std::vector<uint8_t> data);
    ByteBuffer(const uint8_t* data, size_t size);

    void WriteByte(uint8_t v);
    void WriteShort(uint16_t v);
    void WriteInt(int32_t v);
    void WriteLong(int64_t v);
    void WriteFloat(float v);
    void WriteDouble(double v);
    void WriteString(std::string_view v);
    void WriteBytes(std::span<const uint8_t> v);
    void WriteBuffer(std::string_view strBuffer);

    uint8_t ReadByte();
    uint16_t ReadShort();
    int32_t ReadInt();
    int64_t ReadLong();
    float ReadFloat();
    double ReadDouble();
    // The next length() bytes, or what remains of them; empty at the end.
    std::string ReadString();
    std::vector<uint8_t> ReadBytes();
    std::string ReadBuffer();
    std::string ReadBufferEx();

    // A copy of everything written so far.
    std::vector<uint8_t> ToBytes();
    void Flush();
    // Write mode: the size of the last string or byte block written; read
    // mode: the size of the whole payload.
    int32_t length() const;
    // Releases the stream. A second Close does nothing.
    void Close();

    bool IsReadMode() const { return m_mode == Mode::Read; }
    bool IsClosed() const { return m_mode == Mode::Closed; }
    // Bytes not yet read (read mode).
    size_t Remaining() const { return m_stream.size() - m_position; }

private:
    enum class Mode { Write, Read, Closed };

    void RequireWrite(std::string_view operation) const;
    void RequireRead(std::string_view operation) const;
    void Append(const void* data, size_t size);
    template <class T>
    void AppendLittleEndian(std::string_view operation, T v);
    template <class F, class U>
    void AppendBigEndian(std::string_view operation, F v);
    // A string or byte block: raw, and its size becomes length().
    void AppendBlock(std::string_view operation, const void* data, size_t size);
    // Takes exactly `size` bytes or throws end-of-data.
    const uint8_t* Take(size_t size, std::string_view operation);
    // Takes up to length() bytes.
    std::span<const uint8_t> TakeBlock(std::string_view operation);
    std::string TakeText(std::string_view operation);

    std::vector<uint8_t> m_stream;
    size_t m_position = 0;
    int32_t buffLen = 0;
    Mode m_mode = Mode::Write;
};

}  // namespace FrameWork
