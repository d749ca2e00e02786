/*
 * Recognises the bracketed tags in label text, and builds on that to strip them or to write a
 * link. The parser looks only at the one index it is given and keeps no state, so callers walk the
 * text themselves and step over a tag by its length. Pairing is not checked: a closing tag is
 * accepted without its opener.
 */
#include "platform/uikit/TextMarkup.h"

namespace uikit {

namespace {

int HexValue(char16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads two digits per channel, so "80" gives 128 / 255. There is no bounds check, so the caller
// must ensure all the digits exist; on failure, earlier channels may already be written.
bool ParseHex(std::u16string_view text, size_t at, size_t pairs, float* out) {
    for (size_t p = 0; p < pairs; ++p) {
        int hi = HexValue(text[at + 2 * p]), lo = HexValue(text[at + 2 * p + 1]);
        if (hi < 0 || lo < 0) return false;
        out[p] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return true;
}

bool Matches(std::u16string_view text, size_t index, std::u16string_view word) {
    return text.compare(index, word.size(), word) == 0;
}

}  // namespace

// `tag` is written only on success. Fixed words match in lower case only, while hex digits take
// either case.
bool ParseMarkupTag(std::u16string_view text, size_t index, MarkupTag& tag) {
    if (index >= text.size() || text[index] != '[') return false;
    using K = MarkupTag::Kind;
    static const std::pair<std::u16string_view, K> kFixed[] = {
        {u"[-]", K::PopColor},   {u"[b]", K::Bold},      {u"[/b]", K::EndBold},      {u"[i]", K::Italic},
        {u"[/i]", K::EndItalic}, {u"[u]", K::Underline}, {u"[/u]", K::EndUnderline}, {u"[sub]", K::Sub},
        {u"[/sub]", K::EndSub},  {u"[sup]", K::Sup},     {u"[/sup]", K::EndSup},     {u"[/url]", K::EndUrl}};
    for (const auto& [word, kind] : kFixed)
        if (Matches(text, index, word)) {
            tag = MarkupTag{};
            tag.kind = kind;
            tag.length = word.size();
            return true;
        }
    if (Matches(text, index, u"[url=")) {
        // The first ']' ends the address, so "[url=a]" gives "a" and length 7.
        size_t close = text.find(']', index + 5);
        if (close == std::u16string_view::npos) return false;
        tag = MarkupTag{};
        tag.kind = K::Url;
        tag.url = std::u16string(text.substr(index + 5, close - index - 5));
        tag.length = close - index + 1;
        return true;
    }
    for (size_t pairs : {3u, 4u}) {
        size_t close = index + 1 + 2 * pairs;
        if (close >= text.size() || text[close] != ']') continue;
        // Fresh for each pass, so alpha stays 1 when only three pairs are read.
        float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        if (!ParseHex(text, index + 1, pairs, channels)) continue;
        tag = MarkupTag{};
        tag.kind = K::Color;
        tag.color = glm::vec4(channels[0], channels[1], channels[2], channels[3]);
        tag.hasAlpha = pairs == 4;
        tag.length = close - index + 1;
        return true;
    }
    return false;
}

std::u16string StripMarkup(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    MarkupTag tag;
    // Output is not scanned again: "[[b]b]" leaves "[b]".
    for (size_t i = 0; i < text.size();) {
        if (ParseMarkupTag(text, i, tag)) {
            i += tag.length;
            continue;
        }
        out.push_back(text[i++]);
    }
    return out;
}

std::u16string LinkMarkup(std::u16string_view url, std::u16string_view text) {
    std::u16string out = u"[url=";
    out.append(url);
    out += u"][b][u][i]";
    out.append(text);
    out += u"[/i][/u][/b][/url]";
    return out;
}

}  // namespace uikit
