/*
 * Checks how FileHelper::ReadFromBinary turns one binary table cell into text. Bytes builds the
 * input, Cell runs the reader over it and returns the text, and the tests compare that text, the
 * number of bytes consumed or the error raised. The type name decides how the bytes are read, so
 * input and type must be chosen together.
 */
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "framework/BinaryReader.h"
#include "framework/FileHelper.h"

using FrameWork::BinaryReader;
using FrameWork::FileHelper;

namespace {

// Little-endian cell bytes, as the table writer lays them out.
struct Bytes {
    std::string data;
    // Copies the value as it lies in memory, so the bytes are little-endian on a little-endian
    // machine. T sets the width, which is why the cases name it outright.
    template <class T>
    Bytes& Raw(T value) {
        char b[sizeof(T)];
        std::memcpy(b, &value, sizeof(T));
        data.append(b, sizeof(T));
        return *this;
    }
    // Writes seven bits at a time, lowest first, with the top bit set while more follow. 200
    // becomes 0xC8 0x01. The loop tests at its end so that 0 still writes one byte.
    Bytes& Leb(uint64_t n) {
        do {
            uint8_t b = n & 0x7F;
            n >>= 7;
            if (n) b |= 0x80;
            data.push_back(static_cast<char>(b));
        } while (n);
        return *this;
    }
    // The length in front counts bytes, not characters, so "é" adds more than one to it in UTF-8.
    Bytes& Str(const std::string& s) {
        Leb(s.size());
        data += s;
        return *this;
    }
    Bytes& Byte(uint8_t b) {
        data.push_back(static_cast<char>(b));
        return *this;
    }
};

// The text starts with "<" to show that the reader appends to what is there and does not clear it.
// Callers must allow for this first character.
std::string Cell(const Bytes& b, const char* type, bool special = true, size_t* consumed = nullptr) {
    BinaryReader br(b.data);
    std::string sb = "<";
    FileHelper::ReadFromBinary(br, type, sb, special);
    if (consumed) *consumed = br.Position();
    return sb;
}

TEST(ReadFromBinary, CellCases) {
    std::string long200(200, 'x');  // a two-byte length
    struct Case {
        const char* name;
        const char* type;
        Bytes bytes;
        bool special;
        std::string text;
    };
    // With special set, a comma puts the text in quotes and doubles the inner ones; a quote
    // without a comma is doubled but not wrapped. For a string array this applies to the joined
    // text, so "a" and "b,c" share one pair of quotes. The int64 value is one step beyond what a
    // double holds exactly, so a detour through double would change it.
    const Case cases[] = {
        {"int", "INT", Bytes().Raw<int32_t>(-5), true, "-5"},
        {"int64", "INT64", Bytes().Raw<int64_t>(-9007199254740993LL), true, "-9007199254740993"},
        {"float", "FLOAT", Bytes().Raw<float>(1.5f), true, "1.5"},
        {"float tenth", "FLOAT", Bytes().Raw<float>(0.1f), true, "0.1"},
        {"double", "DOUBLE", Bytes().Raw<double>(-2.25), true, "-2.25"},
        {"bool 0", "BOOL", Bytes().Byte(0), true, "False"},
        {"bool 2", "BOOL", Bytes().Byte(2), true, "True"},
        {"string", "STRING", Bytes().Str("héllo"), true, "héllo"},
        {"string 2-byte length", "STRING", Bytes().Str(long200), true, long200},
        {"comma and quote", "STRING", Bytes().Str("a,\"b\""), true, "\"a,\"\"b\"\"\""},
        {"quote only", "STRING", Bytes().Str("say \"hi\""), true, "say \"\"hi\"\""},
        {"comma, plain", "STRING", Bytes().Str("a,\"b\""), false, "a,\"b\""},
        {"empty string", "STRING", Bytes().Str(""), true, ""},
        {"int array 0", "INTARRAY", Bytes().Raw<int32_t>(0), true, ""},
        {"int array -1", "INTARRAY", Bytes().Raw<int32_t>(-1), true, ""},
        {"int array 3", "INTARRAY", Bytes().Raw<int32_t>(3).Raw<int32_t>(1).Raw<int32_t>(-2).Raw<int32_t>(30),
         true, "1|-2|30"},
        {"float array", "FLOATARRAY", Bytes().Raw<int32_t>(2).Raw<float>(0.5f).Raw<float>(-3.0f), true,
         "0.5|-3"},
        {"bool array", "BOOLARRAY", Bytes().Raw<int32_t>(3).Byte(1).Byte(0).Byte(9), true, "True|False|True"},
        {"string array", "STRINGARRAY", Bytes().Raw<int32_t>(2).Str("a").Str("b,c"), true, "\"a|b,c\""},
        {"string array plain", "STRINGARRAY", Bytes().Raw<int32_t>(2).Str("a").Str("b\"c"), false, "a|b\"c"},
        {"string array 0", "STRINGARRAY", Bytes().Raw<int32_t>(0), true, ""},
        {"unknown", "int", Bytes().Raw<int32_t>(7), true, ""},
        {"unknown padded", "INT ", Bytes().Raw<int32_t>(7), true, ""},
    };
    for (const auto& k : cases) EXPECT_EQ(Cell(k.bytes, k.type, k.special), "<" + k.text) << k.name;
}

TEST(ReadFromBinary, ReadsExactlyItsCell) {
    size_t consumed = 0;
    auto bytes = Bytes().Raw<int32_t>(2).Str("ab").Str("c").Raw<int32_t>(99);
    Cell(bytes, "STRINGARRAY", true, &consumed);
    // Four bytes of count, 1 + 2 for "ab" and 1 + 1 for "c" make 9. The 99 behind them belongs to
    // the next cell and must stay unread.
    EXPECT_EQ(consumed, 4u + 3u + 2u);
    Cell(bytes, "NOPE", true, &consumed);
    EXPECT_EQ(consumed, 0u);  // an unknown type reads nothing
    Cell(Bytes().Raw<int32_t>(-4).Raw<int32_t>(5), "INTARRAY", true, &consumed);
    EXPECT_EQ(consumed, 4u);  // a negative count reads no elements
}

TEST(ReadFromBinary, DoublesAndFloatsReadBack) {
    // The text must carry enough digits to give back the same value when parsed. substr(1) drops
    // the "<" that Cell puts in front.
    for (double v : {0.1, 1.0 / 3.0, 1e300, -1e-300, 123456789.125}) {
        std::string text = Cell(Bytes().Raw<double>(v), "DOUBLE").substr(1);
        EXPECT_EQ(std::stod(text), v) << text;
    }
    for (float v : {0.1f, 1.0f / 3.0f, 3.4e38f, 1.17549435e-38f}) {
        std::string text = Cell(Bytes().Raw<float>(v), "FLOAT").substr(1);
        EXPECT_EQ(std::stof(text), v) << text;
    }
}

TEST(ReadFromBinary, BadDataRaisesTheEndOfDataError) {
    // 2^31 is one more than a signed 32-bit length can hold and would turn negative there. Its
    // length takes five bytes, 80 80 80 80 08, with just four bytes of text behind it.
    std::string huge = Bytes().Leb(uint64_t{1} << 31).data + "tiny";
    struct Case {
        const char* name;
        const char* type;
        Bytes bytes;
    };
    // These cells end early or carry a length or count that cannot be right. The six-byte length
    // encodes the small value 1 but is too long in form, and FF FF FF FF 7F sets 35 bits. The huge
    // counts have a single element behind them and must end in the same error as a plain short
    // read.
    const Case cases[] = {
        {"short int", "INT", Bytes().Byte(1).Byte(2)},
        {"short int64", "INT64", Bytes().Raw<int32_t>(1)},
        {"short double", "DOUBLE", Bytes().Raw<float>(1)},
        {"empty bool", "BOOL", Bytes()},
        {"string past the end", "STRING", Bytes().Leb(10).Byte('a')},
        {"2^31-byte string", "STRING", Bytes{huge}},
        {"length of six bytes", "STRING",
         Bytes().Byte(0x81).Byte(0x80).Byte(0x80).Byte(0x80).Byte(0x80).Byte(0)},
        {"length beyond 32 bits", "STRING", Bytes().Byte(0xFF).Byte(0xFF).Byte(0xFF).Byte(0xFF).Byte(0x7F)},
        {"unterminated length", "STRING", Bytes().Byte(0x80)},
        {"array short of elements", "INTARRAY", Bytes().Raw<int32_t>(3).Raw<int32_t>(1)},
        {"huge array count", "BOOLARRAY", Bytes().Raw<int32_t>(std::numeric_limits<int32_t>::max()).Byte(1)},
        {"huge string array", "STRINGARRAY",
         Bytes().Raw<int32_t>(std::numeric_limits<int32_t>::max()).Str("a")},
        {"short count", "FLOATARRAY", Bytes().Byte(1)},
    };
    for (const auto& k : cases) EXPECT_THROW(Cell(k.bytes, k.type), FrameWork::EndOfStreamError) << k.name;
}

}  // namespace
