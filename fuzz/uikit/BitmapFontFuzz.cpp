// Feeds arbitrary bytes to the bitmap font reader, and prints with every font
// it accepts: glyph and symbol rectangles must stay inside the atlas.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/uikit/TextLayout.h"
#include "platform/uikit/UIFont.h"

namespace {
void Check(bool condition) {
    if (!condition) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::shared_ptr<uikit::UIFont> font;
    try {
        font = uikit::UIFont::Parse("fuzz", std::string(reinterpret_cast<const char*>(data), size));
    } catch (const std::runtime_error&) {
        return 0;
    }
    uikit::TextLayout::Reset();
    uikit::TextLayout::settings.bitmapFont = font;
    uikit::TextLayout::settings.fontSize = 20;
    uikit::TextVertices out;
    uikit::TextLayout::Print(u"AB :) \u4F60", out);
    for (const auto& uv : out.uvs) Check(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1);
    uikit::TextLayout::Reset();
    return 0;
}
