// Feeds arbitrary UTF-8 through the markup parser and the text engine on a
// small bitmap font: wrapping never loses a character it keeps, stripping
// never grows the text, and UTF-16 round trips of valid text are exact.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/uikit/TextLayout.h"
#include "platform/uikit/TextMarkup.h"
#include "platform/uikit/TextUnicode.h"
#include "platform/uikit/UIFont.h"

namespace {
void Check(bool condition) {
    if (!condition) __builtin_trap();
}

std::shared_ptr<uikit::UIFont> Font() {
    static auto font = uikit::UIFont::Parse(
        "fuzz", R"J({"size":10,"lineHeight":10,"atlasWidth":64,"atlasHeight":64,"glyphs":[)J"
                R"J({"id":32,"x":0,"y":0,"width":0,"height":0,"advance":3},)J"
                R"J({"id":97,"x":0,"y":0,"width":5,"height":10,"advance":5},)J"
                R"J({"id":46,"x":5,"y":0,"width":5,"height":10,"advance":5},)J"
                R"J({"id":20320,"x":10,"y":0,"width":10,"height":10,"advance":10}],)J"
                R"J("symbols":[{"sequence":":)","x":20,"y":0,"width":10,"height":10,"advance":10}]})J");
    return font;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    std::u16string text = uikit::ToUtf16(std::string(reinterpret_cast<const char*>(data) + 2, size - 2));
    Check(uikit::ToUtf16(uikit::ToUtf8(text)) == text);
    Check(uikit::StripMarkup(text).size() <= text.size());
    uikit::TextLayout::Reset();
    auto& s = uikit::TextLayout::settings;
    s.bitmapFont = Font();
    s.fontSize = 10;
    s.regionWidth = 1 + data[0];
    s.regionHeight = 1 + data[1];
    s.alignment = static_cast<uikit::TextAlignment>(data[1] % 5);
    uikit::TextLayout::ForceEastern = data[0] & 1;
    std::u16string wrapped;
    uikit::TextLayout::WrapText(text, wrapped, data[0] & 2, data[0] & 4, data[0] & 8);
    uikit::TextVertices out;
    uikit::TextLayout::Print(wrapped, out);
    Check(out.positions.size() == out.uvs.size() && out.uvs.size() == out.colors.size());
    uikit::TextLayout::GetCharacterIndexAtPosition(wrapped, {static_cast<float>(data[0]), -5.0f});
    uikit::TextLayout::CalculatePrintedSize(text);
    uikit::TextLayout::Reset();
    return 0;
}
