#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace host::Utf8 {

// Text from scripts, files and the network is UTF-8 but not always valid;
// every layer that walks it code point by code point reads and writes it
// here, so all of them replace the same bad bytes the same way.
constexpr char32_t kReplacement = 0xFFFD;

// The code point starting at byte `at` (which must be inside `text`) and, in
// `length`, the bytes it takes. A byte that starts no valid sequence (a
// stray continuation byte, a cut-short or overlong sequence, a surrogate or
// a value past U+10FFFF) is U+FFFD of length 1, so decoding goes on at the
// next byte.
char32_t DecodeOne(std::string_view text, size_t at, size_t& length);

// Appends the bytes of `cp`, which must be a scalar value (not a surrogate,
// at most U+10FFFF).
void Encode(char32_t cp, std::string& out);

}  // namespace host::Utf8
