#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/Utf8.h"

namespace FrameWork::UtilUnicode {

constexpr char32_t kReplacement = host::Utf8::kReplacement;

// Unicode general categories that the toolbox's text tests need.
bool IsPunctuation(char32_t cp);
bool IsDecimalDigit(char32_t cp);

// UTF-8 to code points; a byte that starts no valid sequence becomes U+FFFD
// and decoding goes on after it.
std::vector<char32_t> Decode(std::string_view text);
// One code point at `at`; `length` receives the bytes it took. Both read and
// write through the host's UTF-8 codec, which the toolkit's text shares.
char32_t DecodeOne(std::string_view text, size_t at, size_t& length);
void Encode(char32_t cp, std::string& out);
// The text with every invalid sequence replaced by U+FFFD.
std::string Sanitize(std::string_view bytes);

}  // namespace FrameWork::UtilUnicode
