/*
 * Encodes values onto the end of m_stream and decodes them from m_position. The public writers go
 * through AppendLittleEndian, AppendBigEndian or AppendBlock, and the readers through Take or
 * TakeBlock; these helpers check the mode before they touch the stream. buffLen is the last
 * block's size when writing and the limit of a block read when reading. The stream marks neither
 * types nor sizes, so a reader must make its calls in the order the writer did.
 */
#include "net/ByteBuffer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <type_traits>

#include <fmt/format.h>

namespace FrameWork {

namespace {

// Shifts make the result independent of the host's byte order: the bytes 01 02 give 0x0201, 513.
// The work is done unsigned and cast to T at the end.
template <class T>
T FromLittleEndian(const uint8_t* p) {
    using U = std::make_unsigned_t<T>;
    U value = 0;
    for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<U>(static_cast<U>(p[i]) << (8 * i));
    return static_cast<T>(value);
}

template <class T>
void ToLittleEndian(T v, uint8_t* out) {
    using U = std::make_unsigned_t<T>;
    const U value = static_cast<U>(v);
    for (size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Floating-point values travel most significant byte first.
template <class F, class U>
void ToBigEndian(F v, uint8_t* out) {
    // bit_cast keeps the exact bit pattern: 1.0f is 0x3F800000 and goes out as 3F 80 00 00.
    const U bits = std::bit_cast<U>(v);
    for (size_t i = 0; i < sizeof(U); ++i) out[i] = static_cast<uint8_t>(bits >> (8 * (sizeof(U) - 1 - i)));
}

template <class F, class U>
F FromBigEndian(const uint8_t* p) {
    U bits = 0;
    // Each step pushes the earlier bytes up by eight bits, so the first byte read ends as the most
    // significant.
    for (size_t i = 0; i < sizeof(U); ++i) bits = static_cast<U>((bits << 8) | p[i]);
    return std::bit_cast<F>(bits);
}

}  // namespace

ByteBuffer::ByteBuffer() = default;

ByteBuffer::ByteBuffer(std::vector<uint8_t> data) : m_stream(std::move(data)), m_mode(Mode::Read) {
    // Taken from m_stream because `data` has been moved from. No read changes buffLen, so a block
    // read takes everything left: in a 10-byte payload after ReadInt, min(10, 6) = 6 bytes.
    buffLen = static_cast<int32_t>(m_stream.size());
}

ByteBuffer::ByteBuffer(const uint8_t* data, size_t size)
    : ByteBuffer(std::vector<uint8_t>(data, data + size)) {}

void ByteBuffer::RequireWrite(std::string_view operation) const {
    if (m_mode == Mode::Write) return;
    throw std::logic_error(fmt::format("Failed to {} on 'ByteBuffer': the buffer is {}.", operation,
                                       m_mode == Mode::Closed ? "closed" : "in read mode"));
}

void ByteBuffer::RequireRead(std::string_view operation) const {
    if (m_mode == Mode::Read) return;
    throw std::logic_error(fmt::format("Failed to {} on 'ByteBuffer': the buffer is {}.", operation,
                                       m_mode == Mode::Closed ? "closed" : "in write mode"));
}

void ByteBuffer::Append(const void* data, size_t size) {
    // An empty view may carry a null pointer, so it returns before using it.
    if (size == 0) return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_stream.insert(m_stream.end(), bytes, bytes + size);
}

// The result points into m_stream and stays valid until Close; the readers decode it at once. When
// it throws, the position has not moved, so a failed read consumes nothing.
const uint8_t* ByteBuffer::Take(size_t size, std::string_view operation) {
    RequireRead(operation);
    if (Remaining() < size)
        throw std::out_of_range(
            fmt::format("Failed to {} on 'ByteBuffer': end of data ({} of {} bytes left).", operation,
                        Remaining(), size));
    const uint8_t* p = m_stream.data() + m_position;
    m_position += size;
    return p;
}

std::string ByteBuffer::TakeText(std::string_view operation) {
    const auto block = TakeBlock(operation);
    return std::string(block.begin(), block.end());
}

// Never throws for lack of data, unlike Take: it shortens the block instead. The span refers to
// m_stream, so callers copy it out.
std::span<const uint8_t> ByteBuffer::TakeBlock(std::string_view operation) {
    RequireRead(operation);
    // A negative buffLen would turn into a huge size_t, so it counts as 0.
    const size_t want = buffLen > 0 ? static_cast<size_t>(buffLen) : 0;
    const size_t size = std::min(want, Remaining());
    std::span<const uint8_t> block(m_stream.data() + m_position, size);
    m_position += size;
    return block;
}

template <class T>
void ByteBuffer::AppendLittleEndian(std::string_view operation, T v) {
    RequireWrite(operation);
    uint8_t out[sizeof(T)];
    ToLittleEndian(v, out);
    Append(out, sizeof out);
}

template <class F, class U>
void ByteBuffer::AppendBigEndian(std::string_view operation, F v) {
    RequireWrite(operation);
    uint8_t out[sizeof(U)];
    ToBigEndian<F, U>(v, out);
    Append(out, sizeof out);
}

void ByteBuffer::AppendBlock(std::string_view operation, const void* data, size_t size) {
    RequireWrite(operation);
    Append(data, size);
    // Only blocks set the length, an empty one to 0; the fixed-size writers leave it as it was.
    buffLen = static_cast<int32_t>(size);
}

void ByteBuffer::WriteByte(uint8_t v) {
    AppendLittleEndian("WriteByte", v);
}

void ByteBuffer::WriteShort(uint16_t v) {
    AppendLittleEndian("WriteShort", v);
}

void ByteBuffer::WriteInt(int32_t v) {
    AppendLittleEndian("WriteInt", v);
}

void ByteBuffer::WriteLong(int64_t v) {
    AppendLittleEndian("WriteLong", v);
}

void ByteBuffer::WriteFloat(float v) {
    AppendBigEndian<float, uint32_t>("WriteFloat", v);
}

void ByteBuffer::WriteDouble(double v) {
    AppendBigEndian<double, uint64_t>("WriteDouble", v);
}

void ByteBuffer::WriteString(std::string_view v) {
    AppendBlock("WriteString", v.data(), v.size());
}

void ByteBuffer::WriteBytes(std::span<const uint8_t> v) {
    AppendBlock("WriteBytes", v.data(), v.size());
}

void ByteBuffer::WriteBuffer(std::string_view strBuffer) {
    AppendBlock("WriteBuffer", strBuffer.data(), strBuffer.size());
}

uint8_t ByteBuffer::ReadByte() {
    return *Take(1, "ReadByte");
}

uint16_t ByteBuffer::ReadShort() {
    return FromLittleEndian<uint16_t>(Take(2, "ReadShort"));
}

int32_t ByteBuffer::ReadInt() {
    return FromLittleEndian<int32_t>(Take(4, "ReadInt"));
}

int64_t ByteBuffer::ReadLong() {
    return FromLittleEndian<int64_t>(Take(8, "ReadLong"));
}

float ByteBuffer::ReadFloat() {
    return FromBigEndian<float, uint32_t>(Take(4, "ReadFloat"));
}

double ByteBuffer::ReadDouble() {
    return FromBigEndian<double, uint64_t>(Take(8, "ReadDouble"));
}

std::string ByteBuffer::ReadString() {
    return TakeText("ReadString");
}

std::vector<uint8_t> ByteBuffer::ReadBytes() {
    const auto block = TakeBlock("ReadBytes");
    return std::vector<uint8_t>(block.begin(), block.end());
}

std::string ByteBuffer::ReadBuffer() {
    return TakeText("ReadBuffer");
}

std::string ByteBuffer::ReadBufferEx() {
    return TakeText("ReadBufferEx");
}

std::vector<uint8_t> ByteBuffer::ToBytes() {
    RequireWrite("ToBytes");
    // Returns a copy and leaves the stream open, so writing may go on and a later call returns the
    // longer content.
    return m_stream;
}

void ByteBuffer::Flush() {
    // Bytes are already in memory, so nothing is pushed anywhere; only the mode check remains.
    RequireWrite("Flush");
}

int32_t ByteBuffer::length() const {
    // Has its own check because both open modes are allowed here.
    if (m_mode == Mode::Closed)
        throw std::logic_error("Failed to read length on 'ByteBuffer': the buffer is closed.");
    return buffLen;
}

void ByteBuffer::Close() {
    m_mode = Mode::Closed;
    m_stream.clear();
    m_stream.shrink_to_fit();
    // Reset together with the stream: Remaining subtracts unsigned sizes and would wrap if the
    // position stayed behind.
    m_position = 0;
}

}  // namespace FrameWork
