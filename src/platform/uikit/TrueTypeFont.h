#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/host/FontAsset.h"

namespace host {
class Texture;
}

namespace uikit {

// One face of a TrueType font rasterised on demand: every glyph asked for at
// a pixel size is drawn once into the face's texture, packed with the other
// glyphs, so quads carry real texture coordinates. Shared per face; main
// thread only.
class TrueTypeFont {
public:
    static constexpr int kAtlasSide = 1024;
    static constexpr int kMaxSize = 512;

    // A glyph at one size: its box against the pen on the baseline (y up),
    // its advance and where it lies in the texture. `found` is false for a
    // character the face does not have.
    struct Glyph {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        float advance = 0;
        glm::vec2 uv0{0.0f}, uv1{0.0f};
        bool found = false;
    };

    // The face of `font` that prints `style`, made on first use.
    static std::shared_ptr<TrueTypeFont> For(const std::shared_ptr<host::FontAsset>& font,
                                             host::FontStyle style);
    // Forgets every face (tests, host replacement).
    static void ClearCache();

    explicit TrueTypeFont(std::shared_ptr<const host::FontAsset> face);
    ~TrueTypeFont();
    TrueTypeFont(const TrueTypeFont&) = delete;
    TrueTypeFont& operator=(const TrueTypeFont&) = delete;

    const std::string& Name() const { return m_face->Name(); }
    // Throws std::invalid_argument for a size below 1.
    const Glyph& GetGlyph(char32_t ch, int size);
    // Distance from the line top down to the baseline at a size.
    float Ascent(int size) const;
    const std::shared_ptr<host::Texture>& Texture() const { return m_texture; }
    // Grows whenever the texture was emptied to make room: texture
    // coordinates taken before are stale then.
    int Version() const { return m_version; }
    // A fully covered texel, for underlines.
    glm::vec2 SolidUV() const;

private:
    struct Packer;
    float Scale(int size) const;
    void Reset();
    bool Place(int width, int height, int& x, int& y);

    std::shared_ptr<const host::FontAsset> m_face;
    std::vector<unsigned char> m_info;  // the rasteriser's font record
    std::unique_ptr<Packer> m_packer;
    std::shared_ptr<host::Texture> m_texture;
    std::unordered_map<uint64_t, Glyph> m_glyphs;
    int m_version = 0;
};

}  // namespace uikit
