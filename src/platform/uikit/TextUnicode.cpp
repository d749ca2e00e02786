#include "platform/uikit/TextUnicode.h"

#include <algorithm>

#include "platform/host/Utf8.h"

namespace uikit {

namespace {
constexpr char32_t kReplacement = host::Utf8::kReplacement;
}  // namespace

std::u16string ToUtf16(std::string_view utf8) {
    // No byte gives more than one unit (four give a surrogate pair), so the
    // text is written in place; labels convert every text they are given.
    std::u16string out(utf8.size(), u'\0');
    char16_t* const begin = out.data();
    char16_t* at = begin;
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    for (size_t i = 0, length = 0; i < utf8.size(); i += length) {
        // Runs of ASCII, most of the toolkit's texts, are copied unit by unit.
        if (bytes[i] < 0x80) {
            size_t end = i + 1;
            while (end < utf8.size() && bytes[end] < 0x80) ++end;
            at = std::copy(bytes + i, bytes + end, at);
            length = end - i;
            continue;
        }
        char32_t cp = host::Utf8::DecodeOne(utf8, i, length);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            *at++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *at++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            *at++ = static_cast<char16_t>(cp);
        }
    }
    out.resize(static_cast<size_t>(at - begin));
    return out;
}

char32_t CodePointAt(std::u16string_view text, size_t index, size_t& units) {
    units = 1;
    char16_t c = text[index];
    if (c >= 0xD800 && c <= 0xDBFF) {
        if (index + 1 < text.size() && text[index + 1] >= 0xDC00 && text[index + 1] <= 0xDFFF) {
            units = 2;
            return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[index + 1] - 0xDC00);
        }
        return kReplacement;
    }
    if (c >= 0xDC00 && c <= 0xDFFF) return kReplacement;
    return c;
}

std::string ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size();) {
        size_t units = 1;
        const char32_t cp = CodePointAt(utf16, i, units);
        i += units;
        host::Utf8::Encode(cp, out);
    }
    return out;
}

}  // namespace uikit
