/*
 * Pins down the byte layout and the rules of ByteBuffer. A buffer built without data is for
 * writing and one built from bytes is for reading; ToBytes carries the content from the first kind
 * to the second. The data holds no type tags or lengths, so reads must follow the order of the
 * writes, and a block read takes everything that is left. Short data, the wrong mode and use after
 * Close are reported as exceptions.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "net/ByteBuffer.h"

using FrameWork::ByteBuffer;

namespace {

using Bytes = std::vector<uint8_t>;

// One write sequence with the exact bytes it must produce; the name is printed when the comparison
// fails.
struct EncodeCase {
    const char* name;
    std::function<void(ByteBuffer&)> write;
    Bytes expected;
};

// The byte order depends on the type. Integers go low byte first, so 0x1234 becomes 34 12, while
// float and double go high byte first, so 1.0f, whose bits are 3F800000, becomes 3F 80 00 00. Text
// and byte blocks are written as they are, with no length in front and no terminator.
TEST(ByteBufferTest, EncodesEachTypeInItsByteOrder) {
    const std::vector<EncodeCase> cases = {
        {"byte", [](ByteBuffer& b) { b.WriteByte(0xAB); }, {0xAB}},
        {"short", [](ByteBuffer& b) { b.WriteShort(0x1234); }, {0x34, 0x12}},
        {"short max", [](ByteBuffer& b) { b.WriteShort(65535); }, {0xFF, 0xFF}},
        {"int 1", [](ByteBuffer& b) { b.WriteInt(1); }, {0x01, 0x00, 0x00, 0x00}},
        {"int -2", [](ByteBuffer& b) { b.WriteInt(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"long", [](ByteBuffer& b) { b.WriteLong(0x0102030405060708LL); }, {8, 7, 6, 5, 4, 3, 2, 1}},
        {"float 1", [](ByteBuffer& b) { b.WriteFloat(1.0f); }, {0x3F, 0x80, 0x00, 0x00}},
        {"float -2.5", [](ByteBuffer& b) { b.WriteFloat(-2.5f); }, {0xC0, 0x20, 0x00, 0x00}},
        {"double 1", [](ByteBuffer& b) { b.WriteDouble(1.0); }, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
        {"string", [](ByteBuffer& b) { b.WriteString("abc"); }, {0x61, 0x62, 0x63}},
        {"utf-8 string", [](ByteBuffer& b) { b.WriteString("\xC3\xA9"); }, {0xC3, 0xA9}},
        {"bytes",
         [](ByteBuffer& b) {
             b.WriteBytes(Bytes{0, 1, 0});
         },
         {0, 1, 0}},
        {"buffer", [](ByteBuffer& b) { b.WriteBuffer(std::string("\0z", 2)); }, {0, 'z'}},
        {"mixed",
         [](ByteBuffer& b) {
             b.WriteShort(7);
             b.WriteString("hi");
             b.WriteByte(9);
         },
         {7, 0, 'h', 'i', 9}},
    };
    for (const auto& c : cases) {
        // A fresh buffer per case keeps the bytes of one case out of the next.
        ByteBuffer buffer;
        c.write(buffer);
        EXPECT_EQ(buffer.ToBytes(), c.expected) << c.name;
    }
}

// While writing, length is the size in bytes of the latest block, not the total. After an int,
// "abc" and a two-byte UTF-8 character it reads 2, although nine bytes have been written.
TEST(ByteBufferTest, LengthIsTheLastBlockWrittenInWriteMode) {
    ByteBuffer buffer;
    EXPECT_EQ(buffer.length(), 0);
    buffer.WriteInt(5);
    EXPECT_EQ(buffer.length(), 0) << "fixed-size values do not count";
    buffer.WriteString("abc");
    EXPECT_EQ(buffer.length(), 3);
    buffer.WriteString("\xC3\xA9");  // é
    EXPECT_EQ(buffer.length(), 2);
    buffer.WriteBytes(Bytes(10, 1));
    EXPECT_EQ(buffer.length(), 10);
}

// The string is written last on purpose: it has no stored length, so ReadString would swallow any
// value placed after it.
TEST(ByteBufferTest, RoundTripsEveryTypeThroughAReadBuffer) {
    ByteBuffer out;
    out.WriteByte(255);
    out.WriteShort(65535);
    out.WriteInt(std::numeric_limits<int32_t>::min());
    out.WriteLong(std::numeric_limits<int64_t>::min() + 1);
    out.WriteFloat(3.5f);
    out.WriteDouble(-1e300);
    out.WriteString("tail");
    ByteBuffer in(out.ToBytes());
    EXPECT_EQ(in.ReadByte(), 255);
    EXPECT_EQ(in.ReadShort(), 65535) << "unsigned, not -1";
    EXPECT_EQ(in.ReadInt(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(in.ReadLong(), std::numeric_limits<int64_t>::min() + 1);
    EXPECT_EQ(in.ReadFloat(), 3.5f);
    EXPECT_EQ(in.ReadDouble(), -1e300);
    EXPECT_EQ(in.ReadString(), "tail") << "the rest of the payload";
    EXPECT_EQ(in.ReadString(), "") << "a second block read finds nothing";
}

// The bytes 02 00 form the short 2, and the remaining 41 42 43 are "ABC". In read mode length is
// the size of the whole payload, so it stays 5 however much has been read; Remaining is the count
// that shrinks.
TEST(ByteBufferTest, ReadBufferOverShortThenTextGivesTheRest) {
    ByteBuffer in(Bytes{0x02, 0x00, 0x41, 0x42, 0x43});
    EXPECT_EQ(in.length(), 5);
    EXPECT_EQ(in.ReadShort(), 2);
    EXPECT_EQ(in.ReadString(), "ABC");
    EXPECT_EQ(in.length(), 5);
}

TEST(ByteBufferTest, BlockReadsAllTakeTheSameRestOfThePayload) {
    const Bytes payload{1, 2, 3};
    std::vector<std::function<std::string(ByteBuffer&)>> readers = {
        [](ByteBuffer& b) { return b.ReadString(); },
        [](ByteBuffer& b) {
            auto v = b.ReadBytes();
            return std::string(v.begin(), v.end());
        },
        [](ByteBuffer& b) { return b.ReadBuffer(); },
        [](ByteBuffer& b) { return b.ReadBufferEx(); },
    };
    for (size_t i = 0; i < readers.size(); ++i) {
        ByteBuffer in(payload);
        // One byte is consumed first so that the rest, 2 and 3, differs from the whole payload.
        // This catches a reader that starts again from the beginning.
        in.ReadByte();
        EXPECT_EQ(readers[i](in), std::string("\x02\x03")) << i;
        // At the end of the data a block read returns an empty result, unlike the fixed-size
        // reads, which throw there.
        EXPECT_EQ(readers[i](in), "") << i;
    }
}

TEST(ByteBufferTest, EmptyPayloadReadsAsEmpty) {
    ByteBuffer in(Bytes{});
    EXPECT_EQ(in.length(), 0);
    EXPECT_EQ(in.ReadString(), "");
    EXPECT_THROW(in.ReadByte(), std::out_of_range);
}

TEST(ByteBufferTest, ToBytesIsACopyThatCanBeTakenTwice) {
    ByteBuffer fresh;
    EXPECT_TRUE(fresh.ToBytes().empty());
    fresh.WriteInt(7);
    // Taking the bytes neither drains nor closes the buffer, so two calls in a row agree.
    EXPECT_EQ(fresh.ToBytes(), fresh.ToBytes());
}

TEST(ByteBufferTest, FixedReadsPastTheEndFail) {
    // Each entry pairs a read with one byte fewer than it needs: 0 of 1, 1 of 2, 3 of 4 and 7 of
    // 8.
    const std::vector<std::pair<size_t, std::function<void(ByteBuffer&)>>> reads = {
        {0, [](ByteBuffer& b) { b.ReadByte(); }},  {1, [](ByteBuffer& b) { b.ReadShort(); }},
        {3, [](ByteBuffer& b) { b.ReadInt(); }},   {7, [](ByteBuffer& b) { b.ReadLong(); }},
        {3, [](ByteBuffer& b) { b.ReadFloat(); }}, {7, [](ByteBuffer& b) { b.ReadDouble(); }},
    };
    for (const auto& [left, read] : reads) {
        ByteBuffer in(Bytes(left, 0xEE));
        EXPECT_THROW(read(in), std::out_of_range) << left << " bytes left";
        // The size has to be checked before the position moves, so a caller can still count on the
        // unread bytes after the exception.
        EXPECT_EQ(in.Remaining(), left) << "a failed read consumes nothing";
    }
}

TEST(ByteBufferTest, WrongModeAndUseAfterCloseFail) {
    // The four bytes would satisfy an int, so it is the mode that makes these calls fail, not the
    // amount of data.
    ByteBuffer reader(Bytes{1, 2, 3, 4});
    EXPECT_THROW(reader.WriteInt(1), std::logic_error);
    EXPECT_THROW(reader.WriteString("x"), std::logic_error);
    EXPECT_THROW(reader.ToBytes(), std::logic_error);

    ByteBuffer writer;
    EXPECT_THROW(writer.ReadByte(), std::logic_error);
    EXPECT_THROW(writer.ReadString(), std::logic_error);

    // Both modes are closed in turn. Afterwards even the operations the mode used to allow throw,
    // length included; only IsClosed and a repeated Close still work.
    for (ByteBuffer* b : {&reader, &writer}) {
        b->Close();
        EXPECT_TRUE(b->IsClosed());
        EXPECT_THROW(b->WriteByte(1), std::logic_error);
        EXPECT_THROW(b->ReadByte(), std::logic_error);
        EXPECT_THROW(b->ToBytes(), std::logic_error);
        EXPECT_THROW(b->length(), std::logic_error);
        EXPECT_NO_THROW(b->Close()) << "closing twice is harmless";
    }
}

}  // namespace
