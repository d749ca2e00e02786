// The punctuation-aware wrapper of the text engine: Chinese typesetting
// keeps closing marks off the start of a line, so the character before
// them moves down with them.
#include <unicode/uchar.h>

#include "platform/uikit/TextLayout.h"
#include "platform/uikit/TextMarkup.h"
#include "platform/uikit/TextUnicode.h"

namespace uikit {

namespace {

// The start of the code point after the one at `i`.
size_t NextUnit(std::u16string_view text, size_t i) {
    size_t units = 1;
    CodePointAt(text, i, units);
    return i + units;
}

bool PunctuationAt(std::u16string_view text, size_t i) {
    size_t units = 1;
    return i < text.size() && TextLayout::IsPunctuation(CodePointAt(text, i, units));
}

bool TagAt(std::u16string_view text, size_t i, bool markup) {
    MarkupTag tag;
    return markup && i < text.size() && ParseMarkupTag(text, i, tag);
}

// Width to add for the fits test: the current character's own width once
// or twice when the marks after it would be pushed to the next line.
float LookAhead(const WrapProbe& p) {
    // Most characters are far from the line's end: nothing to look at.
    if (p.lineWidth + 2 * p.charWidth <= p.limit) return 0;
    const size_t next = NextUnit(p.text, p.offset);
    if (next >= p.text.size()) return 0;
    if (p.lineWidth + p.charWidth > p.limit) {
        if (TagAt(p.text, next, p.markup)) return 0;
        return PunctuationAt(p.text, next) ? p.charWidth : 0.0f;
    }
    const size_t after = NextUnit(p.text, next);
    if (after >= p.text.size()) return 0;
    // A tag at either place is left to take effect where the wrapper meets it.
    if (TagAt(p.text, after, p.markup) || TagAt(p.text, next, p.markup)) return 0;
    return PunctuationAt(p.text, after) && PunctuationAt(p.text, next) ? 2 * p.charWidth : 0.0f;
}

}  // namespace

bool TextLayout::IsPunctuation(char32_t cp) {
    switch (u_charType(static_cast<UChar32>(cp))) {
        case U_CONNECTOR_PUNCTUATION:
        case U_DASH_PUNCTUATION:
        case U_START_PUNCTUATION:
        case U_END_PUNCTUATION:
        case U_INITIAL_PUNCTUATION:
        case U_FINAL_PUNCTUATION:
        case U_OTHER_PUNCTUATION:
            return true;
        default:
            return false;
    }
}

bool TextLayout::FitPunctuationWrapText(std::u16string_view text, std::u16string& finalText,
                                        bool keepCharCount, bool wrapLineColors, bool useEllipsis) {
    WrapOptions options;
    options.ignoreForceEastern = true;
    options.widthHook = &LookAhead;
    return WrapText(text, finalText, keepCharCount, wrapLineColors, useEllipsis, options);
}

}  // namespace uikit
