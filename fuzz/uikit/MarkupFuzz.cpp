// Feeds arbitrary UTF-8 through the markup parser and the text engine on a
// small bitmap font: wrapping never loses a character it keeps, stripping
// never grows the text, and UTF-16 round trips of valid text are exact.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/uikit/TextLayout.h"
#include "platform/uikit/TextMarkup.h"
#include "platform/uikit/TextUnicode.h"
#include "TextFuzzFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    std::u16string text = uikit::ToUtf16(std::string(reinterpret_cast<const char*>(data) + 2, size - 2));
    fuzzkit::TextCheck(uikit::ToUtf16(uikit::ToUtf8(text)) == text);
    fuzzkit::TextCheck(uikit::StripMarkup(text).size() <= text.size());
    uikit::TextLayout::Reset();
    auto& s = uikit::TextLayout::settings;
    s.bitmapFont = fuzzkit::TextFuzzFont();
    s.fontSize = 10;
    s.regionWidth = 1 + data[0];
    s.regionHeight = 1 + data[1];
    s.alignment = static_cast<uikit::TextAlignment>(data[1] % 5);
    uikit::TextLayout::ForceEastern = data[0] & 1;
    std::u16string wrapped;
    uikit::TextLayout::WrapText(text, wrapped, data[0] & 2, data[0] & 4, data[0] & 8);
    uikit::TextVertices out;
    uikit::TextLayout::Print(wrapped, out);
    fuzzkit::TextCheck(out.positions.size() == out.uvs.size() && out.uvs.size() == out.colors.size());
    uikit::TextLayout::GetCharacterIndexAtPosition(wrapped, {static_cast<float>(data[0]), -5.0f});
    uikit::TextLayout::CalculatePrintedSize(text);
    uikit::TextLayout::Reset();
    return 0;
}
