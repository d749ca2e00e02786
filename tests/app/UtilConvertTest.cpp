// The toolbox's conversions, hashes and text tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/Util.h"
#include "support/HostDriver.h"

namespace apptest {
namespace {

using FrameWork::Util;
using luab::Value;

// Covers conversion by kind of input: numbers are rounded, booleans count as 1 or 0, nil gives 0,
// and text must already be a whole number.
TEST(UtilConvert, IntAndLongRoundHalvesToEvenAndRefuseWhatDoesNotFit) {
    struct Case {
        Value in;
        int32_t out;
    };
    // Ties go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4, and the sign does not change
    // that. The text rows show that surrounding blanks and a leading plus are accepted.
    const Case cases[] = {
        {Value(2.5), 2},
        {Value(3.5), 4},
        {Value(-2.5), -2},
        {Value(-3.5), -4},
        {Value(2.4999), 2},
        {Value(7), 7},
        {Value(true), 1},
        {Value(false), 0},
        {Value(), 0},
        {Value("42"), 42},
        {Value(" -17 "), -17},
        {Value("+5"), 5},
        {Value(2147483647.4), 2147483647},
        {Value(-2147483648.0), -2147483647 - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.AsString());
        EXPECT_EQ(Util::Int(c.in), c.out);
        EXPECT_EQ(Util::Long(c.in), c.out);
    }
    // The range applies to the rounded value: 2147483647.6 becomes 2147483648, one past the 32-bit
    // maximum, while 2147483647.4 in the table rounds down and fits.
    EXPECT_THROW(Util::Int(Value(2147483647.6)), std::overflow_error);
    EXPECT_THROW(Util::Int(Value(int64_t{1} << 40)), std::overflow_error);
    // Digits that are too large raise overflow_error, while text that is no whole number raises
    // invalid_argument, so a caller can tell the two apart.
    EXPECT_THROW(Util::Int(Value("99999999999")), std::overflow_error);
    EXPECT_THROW(Util::Int(Value(std::numeric_limits<double>::quiet_NaN())), std::overflow_error);
    EXPECT_THROW(Util::Int(Value("2.5")), std::invalid_argument);
    EXPECT_THROW(Util::Int(Value("")), std::invalid_argument);
    EXPECT_EQ(Util::Long(Value(int64_t{1} << 40)), int64_t{1} << 40);
    // The lowest 64-bit value is a power of two and exact as a double. Its positive counterpart is
    // one past the maximum, so the next line must throw.
    EXPECT_EQ(Util::Long(Value(-9223372036854775808.0)), std::numeric_limits<int64_t>::min());
    EXPECT_THROW(Util::Long(Value(9223372036854775808.0)), std::overflow_error);
}

TEST(UtilConvert, FloatRoundsTheSinglePrecisionValueToTwoDecimals) {
    EXPECT_EQ(Util::Float(Value(1.005)), 1.0f);   // 1.005f lies just below the midpoint
    EXPECT_EQ(Util::Float(Value(0.125)), 0.12f);  // a true midpoint goes to the even neighbour
    // 37.5 hundredths is an exact tie as well, but here the even neighbour is the upper one, 38.
    EXPECT_EQ(Util::Float(Value(0.375)), 0.38f);
    EXPECT_EQ(Util::Float(Value(-1.239)), -1.24f);
    EXPECT_EQ(Util::Float(Value("2.5")), 2.5f);
    EXPECT_EQ(Util::Float(Value(true)), 1.0f);
    EXPECT_EQ(Util::Float(Value()), 0.0f);
    EXPECT_THROW(Util::Float(Value("x")), std::invalid_argument);
}

TEST(UtilConvert, FormatByteSizeNamesTheFirstUnitThatFits) {
    // The unit is chosen from the unrounded size, so 1048575 stays in Kb and prints as 1024.00Kb
    // instead of moving up to 1.00Mb. Plain bytes carry no decimals.
    const std::pair<uint32_t, std::string> cases[] = {
        {0, "0B"},
        {1000, "1000B"},
        {1023, "1023B"},
        {1024, "1.00Kb"},
        {1536, "1.50Kb"},
        {1048575, "1024.00Kb"},
        {1048576, "1.00Mb"},
        {3u * 1024 * 1024 * 1024, "3.00G"},
        {4294967295u, "4.00G"},
    };
    for (const auto& [size, text] : cases) EXPECT_EQ(Util::FormatByteSize(size), text) << size;
}

TEST(UtilConvert, CompareVersionComparesComponentsAndRefusesBadText) {
    struct Case {
        const char* a;
        const char* b;
        bool atLeast;
    };
    // The result means that the first version is at least the second. Components compare as
    // numbers, so 1.10 beats 1.9, and an absent component ranks below a zero, so 1.0 is lower than
    // 1.0.0.
    const Case cases[] = {
        {"1.0", "1.0.0", false},     {"1.0.0", "1.0", true}, {"1.0.0", "1.0.0", true},
        {"1.10", "1.9", true},       {"2.0", "10.0", false}, {"1.2.3.4", "1.2.3", true},
        {"1.2.3", "1.2.3.0", false}, {"0.0", "0.0", true},
    };
    for (const auto& c : cases) EXPECT_EQ(Util::CompareVersion(c.a, c.b), c.atLeast) << c.a << " vs " << c.b;
    // Two to four unsigned components are required. A component too large for its type is reported
    // as invalid_argument here, unlike the overflow_error of Int.
    for (const char* bad : {"1", "", "1.0.0.0.0", "a.b", "1.-1", "1..2", "1.0 ", "1.99999999999"})
        EXPECT_THROW(Util::CompareVersion(bad, "1.0"), std::invalid_argument) << bad;
}

TEST(UtilConvert, Base64RoundTripsTextAndRefusesMalformedInput) {
    // Lengths 0 to 6 pass through each padding case twice or more. The last sample gives its
    // length explicitly because a C string would end at the leading zero byte.
    for (const std::string& text : std::vector<std::string>{"", "f", "fo", "foo", "foob", "fooba", "foobar",
                                                            "登录 ✓", std::string("\0a", 2)})
        EXPECT_EQ(Util::UnBase64String(Util::ToBase64String(text)), text);
    EXPECT_EQ(Util::ToBase64String("foobar"), "Zm9vYmFy");
    EXPECT_EQ(Util::ToBase64String("fo"), "Zm8=");
    EXPECT_EQ(Util::UnBase64String("Zm9v\r\nYmFy"), "foobar");  // line breaks are skipped
    // The text decodes to the single byte 0xFF, which comes back as the three-byte replacement
    // character, so arbitrary binary data does not survive this call.
    EXPECT_EQ(Util::UnBase64String("/w=="), "\xEF\xBF\xBD");    // a byte that is not UTF-8
    // In order: a length that is no multiple of four, a character outside the alphabet, too much
    // padding, and padding before data.
    for (const char* bad : {"Zm9", "Zm9v!mFy", "Z===", "Zm=v"})
        EXPECT_THROW(Util::UnBase64String(bad), std::invalid_argument) << bad;
}

TEST(UtilConvert, NumberPatternsTakeTheWholeText) {
    struct Case {
        const char* text;
        bool numeric, integer, unsign;
    };
    // Digits are optional in these patterns, so empty text passes all three and a lone sign passes
    // two. A true result therefore does not promise a parsable number: IsInt accepts empty text,
    // which Int refuses.
    const Case cases[] = {
        {"", true, true, true},      {"+", true, true, false},       {"-", true, true, false},
        {".", true, false, true},    {"12", true, true, true},       {"-12.5", true, false, false},
        {"12.5", true, false, true}, {"1.2.3", false, false, false}, {"1e5", false, false, false},
        {" 1", false, false, false}, {"١٢", true, true, true},       {"+-1", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Util::IsNumeric(c.text), c.numeric);
        EXPECT_EQ(Util::IsInt(c.text), c.integer);
        EXPECT_EQ(Util::IsUnsign(c.text), c.unsign);
    }
}

TEST(UtilConvert, TelephoneAndPunctuationTests) {
    EXPECT_TRUE(Util::isTel("010-12345678"));
    EXPECT_TRUE(Util::isTel("call 0755-1234567 now"));
    EXPECT_TRUE(Util::isTel("99010-123456789"));  // inside longer digit runs
    EXPECT_FALSE(Util::isTel("01-12345678"));
    // Three digits before the dash need eight after it, while four before it go with seven, as in
    // the 0755 sample.
    EXPECT_FALSE(Util::isTel("010-1234567"));
    EXPECT_FALSE(Util::isTel(""));

    EXPECT_TRUE(Util::IsPunctuation("hello, world"));
    EXPECT_TRUE(Util::IsPunctuation("你好。"));
    EXPECT_TRUE(Util::IsPunctuation("_"));
    EXPECT_FALSE(Util::IsPunctuation("a+b=c$"));  // symbols are not punctuation
    EXPECT_FALSE(Util::IsPunctuation(""));
}

TEST(UtilConvert, UidKeepsWhatFollowsTheLastUnderscore) {
    EXPECT_EQ(Util::Uid("server_12_345"), "345");
    EXPECT_EQ(Util::Uid("345"), "345");
    // A trailing underscore leaves nothing after it, so the result is empty and not the whole
    // text.
    EXPECT_EQ(Util::Uid("abc_"), "");
}

TEST(UtilConvert, DigestsAgreeAndAMissingFileRaises) {
    EXPECT_EQ(Util::md5(""), "d41d8cd98f00b204e9800998ecf8427e");
    // The escaped bytes are the UTF-8 form of the same two characters, which pins the digest to
    // UTF-8 input.
    EXPECT_EQ(Util::md5("登录"), Util::md5("\xE7\x99\xBB\xE5\xBD\x95"));
    const std::string folder = testsupport::MakeTempDir("md5");
    const std::string file = folder + "/data.bin";
    std::string bytes(20000, '\0');
    // Since 7 and 256 share no factor, the bytes run through all 256 values, including zero and
    // line breaks. The file is therefore opened in binary mode.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    // The temporary stream closes at the end of this statement, so the data is on file before the
    // digests read it.
    std::ofstream(file, std::ios::binary) << bytes;
    EXPECT_EQ(Util::md5file(file), Util::md5(bytes));
    EXPECT_EQ(Util::md5Ex(file), Util::md5(bytes));
    try {
        Util::md5file(folder + "/none");
        ADD_FAILURE() << "a missing file must raise";
    } catch (const std::runtime_error& e) {
        // Searching backwards from position 0 is a starts-with test; the rest of the message is
        // left open.
        EXPECT_EQ(std::string(e.what()).rfind("md5file() fail, error:", 0), 0u);
    }
    EXPECT_THROW(Util::md5Ex(folder + "/none"), std::runtime_error);
}

TEST(UtilConvert, RandomStaysWithinBothBounds) {
    for (int i = 0; i < 1000; ++i) {
        const float r = Util::Random(1.0f, 2.0f);
        ASSERT_GE(r, 1.0f);
        ASSERT_LE(r, 2.0f);
    }
    // Equal bounds form a valid range with one possible result.
    EXPECT_EQ(Util::Random(3.0f, 3.0f), 3.0f);
}

TEST(UtilConvert, TimeMarks) {
    const int64_t now = Util::GetTime();
    EXPECT_GT(now, int64_t{1600000000000});
    Util::CaculateTimeSpend();
    EXPECT_GE(Util::CaculateTimeSpend("tag", true), 0.0f);
    Util::CaputureCurrentTime();
    EXPECT_EQ(Util::DelTimeFromLastCaputureTime(), 0);
}

}  // namespace
}  // namespace apptest
