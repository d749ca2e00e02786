// Arbitrary UTF-8 (a label's text from a template or a table) through the
// punctuation-aware wrapper, the ellipsis and area cuts and the tallest
// glyph: the cuts only ever keep a prefix of the text, never before index
// 2, and the ellipsis ends in three full stops exactly when it cut.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/uikit/TextLayout.h"
#include "platform/uikit/TextUnicode.h"
#include "TextFuzzFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const std::u16string text =
        uikit::ToUtf16(std::string(reinterpret_cast<const char*>(data) + 3, size - 3));
    uikit::TextLayout::Reset();
    auto& s = uikit::TextLayout::settings;
    s.bitmapFont = fuzzkit::TextFuzzFont();
    s.fontSize = 10;
    s.regionWidth = static_cast<float>(data[0]);
    s.regionHeight = static_cast<float>(data[1]);
    s.maxLines = data[2] % 4;
    s.encoding = data[2] & 4;
    s.symbolStyle = (data[2] & 8) ? uikit::SymbolStyle::Normal : uikit::SymbolStyle::None;

    std::u16string wrapped;
    uikit::TextLayout::FitPunctuationWrapText(text, wrapped, data[2] & 16, data[2] & 32, data[2] & 64);

    const std::u16string ellipsis = uikit::TextLayout::CalculateEllipsText(text, data[0] & 1 ? u'.' : u'a');
    if (ellipsis != text) {
        fuzzkit::TextCheck(ellipsis.size() >= 5 && ellipsis.compare(ellipsis.size() - 3, 3, u"...") == 0);
        const size_t kept = ellipsis.size() - 3;
        fuzzkit::TextCheck(kept < text.size() && text.compare(0, kept, ellipsis, 0, kept) == 0);
    }
    int endPos = -1;
    const std::u16string area = uikit::TextLayout::CalculateAreaText(text, endPos);
    fuzzkit::TextCheck(endPos >= 0 && static_cast<size_t>(endPos) <= text.size());
    fuzzkit::TextCheck(area == text.substr(0, static_cast<size_t>(endPos)));
    fuzzkit::TextCheck(static_cast<size_t>(endPos) == text.size() || endPos >= 2);

    uikit::TextLayout::CalculateMaxCharacterSize(text);
    uikit::TextLayout::Reset();
    return 0;
}
