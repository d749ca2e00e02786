// The one UTF-8 reader and writer of the code base: good sequences of each
// length round-trip, and every kind of bad byte becomes one U+FFFD of one byte.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/host/Utf8.h"

namespace {

// Every code point of `text` with the bytes it took.
std::vector<std::pair<char32_t, size_t>> DecodeAll(std::string_view text) {
    std::vector<std::pair<char32_t, size_t>> out;
    // DecodeOne writes the length it consumed, and emplace_back takes length by reference, so the
    // pair gets the new value. The loop ends only because each step consumes at least one byte.
    for (size_t at = 0, length = 0; at < text.size(); at += length)
        out.emplace_back(host::Utf8::DecodeOne(text, at, length), length);
    return out;
}

TEST(Utf8Test, EachSequenceLengthRoundTripsAtItsBounds) {
    // The values sit at both ends of each length and on both sides of the surrogate gap. 0xFFFD is
    // also a real character: read from good bytes it takes three, not one.
    for (char32_t cp : {0x0u, 0x41u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0x3002u, 0xD7FFu, 0xE000u, 0xFFFDu,
                        0xFFFFu, 0x10000u, 0x1F600u, 0x10FFFFu}) {
        SCOPED_TRACE(static_cast<unsigned>(cp));
        std::string bytes;
        host::Utf8::Encode(cp, bytes);
        const size_t expected = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        EXPECT_EQ(bytes.size(), expected);
        const auto decoded = DecodeAll(bytes);
        ASSERT_EQ(decoded.size(), 1u);
        EXPECT_EQ(decoded[0].first, cp);
        EXPECT_EQ(decoded[0].second, expected);
    }
}

TEST(Utf8Test, BadBytesBecomeOneReplacementEachAndDecodingGoesOn) {
    constexpr char32_t R = host::Utf8::kReplacement;
    struct Case {
        const char* name;
        std::string_view bytes;
        std::vector<char32_t> expected;
    };
    // Literals are split where a letter follows an escape, since "\x80a" would be read as one
    // number. C0 AF would decode to '/', ED A0 80 to U+D800 and F4 90 80 80 to U+110000, so each
    // of their bytes is replaced separately.
    const Case cases[] = {
        {"stray continuation",
         "\x80"
         "a",
         {R, 'a'}},
        {"lead past F7", "\xF8\x88\x80\x80\x80", {R, R, R, R, R}},
        {"cut short at the end", "a\xE3\x80", {'a', R, R}},
        {"cut short by a new lead",
         "\xE3\x80"
         "b",
         {R, R, 'b'}},
        {"overlong two bytes", "\xC0\xAF", {R, R}},
        {"overlong three bytes", "\xE0\x80\xAF", {R, R, R}},
        {"surrogate", "\xED\xA0\x80", {R, R, R}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"good after bad", "\xFF\xE3\x80\x82", {R, 0x3002}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char32_t> got;
        // One entry per bad byte in the expected list already proves that each replacement
        // consumed one byte.
        for (const auto& [cp, length] : DecodeAll(c.bytes)) got.push_back(cp);
        EXPECT_EQ(got, c.expected);
    }
}

}  // namespace
