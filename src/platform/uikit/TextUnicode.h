#pragma once
#include <string>
#include <string_view>

namespace uikit {

// The text engine counts UTF-16 code units (end positions, offsets and
// character indices all do); scripts hand over and receive UTF-8. Bytes
// that are not UTF-8 become U+FFFD, and so does a lone surrogate on the way
// back.
std::u16string ToUtf16(std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);

// The code point starting at `index` and how many units it takes (2 for a
// surrogate pair, else 1); U+FFFD for a lone surrogate.
char32_t CodePointAt(std::u16string_view text, size_t index, size_t& units);

}  // namespace uikit
