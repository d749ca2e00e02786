// Feeds arbitrary bytes to the font loading path: the table checks, and for
// fonts that pass them the rasteriser, which must then stay inside the bytes
// while it maps, measures and draws characters.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/host/FontAsset.h"
#include "platform/uikit/TrueTypeFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::shared_ptr<host::FontAsset> font;
    try {
        font = host::FontAsset::Read("fuzz.ttf", bytes);
    } catch (const std::runtime_error&) {
        return 0;
    }
    try {
        uikit::TrueTypeFont face(font);
        face.Ascent(16);
        for (char32_t ch : {U'A', U'B', U'g', U' ', U'\u4F60', U'\U0001F600', char32_t(0x10FFFF)}) {
            face.GetGlyph(ch, 12);
            face.GetGlyph(ch, 40);
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
