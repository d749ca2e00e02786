#include "platform/uikit/TrueTypeFont.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "platform/host/Asset.h"

// The rasteriser trusts every offset it reads; FontAsset checked them all
// when the font was loaded. Unknown formats make it assert, which must not
// end the process: it answers "no glyph" for them instead.
#define STBTT_assert(x) ((void)0)
#define STB_RECT_PACK_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_rect_pack.h>
#include <stb_truetype.h>

namespace uikit {

struct TrueTypeFont::Packer {
    stbrp_context context{};
    std::vector<stbrp_node> nodes;
};

namespace {

// Keyed by the face's asset; the entry dies with the last user of the font.
// Never destroyed: faces held by other statics may outlive it at exit.
std::map<const host::FontAsset*, std::weak_ptr<TrueTypeFont>>& Faces() {
    static auto* faces = new std::map<const host::FontAsset*, std::weak_ptr<TrueTypeFont>>();
    return *faces;
}

stbtt_fontinfo& Info(std::vector<unsigned char>& storage) {
    return *reinterpret_cast<stbtt_fontinfo*>(storage.data());
}
const stbtt_fontinfo& Info(const std::vector<unsigned char>& storage) {
    return *reinterpret_cast<const stbtt_fontinfo*>(storage.data());
}

constexpr int kSolidSide = 2;

// Draws a glyph's outline into its box. A glyph's header gives the box, its
// points the outline; a broken font can put points far outside the box the
// header claims, and the rasteriser would then cut its curves into ever more
// pieces for pixels nobody sees. Such a glyph is left blank.
void Rasterize(stbtt_fontinfo& info, int index, float scale, int x0, int y0, int w, int h,
               unsigned char* out) {
    stbtt_vertex* vertices = nullptr;
    int count = stbtt_GetGlyphShape(&info, index, &vertices);
    const float margin = 2.0f + static_cast<float>(std::max(w, h));
    auto inside = [&](float x, float y) {
        float px = x * scale - static_cast<float>(x0), py = -y * scale - static_cast<float>(y0);
        return px >= -margin && px <= w + margin && py >= -margin && py <= h + margin;
    };
    bool sound = true;
    for (int i = 0; i < count && sound; ++i) {
        const stbtt_vertex& v = vertices[i];
        sound = inside(v.x, v.y) && (v.type != STBTT_vcurve || inside(v.cx, v.cy));
    }
    if (sound && count > 0) {
        stbtt__bitmap bitmap{w, h, w, out};
        stbtt_Rasterize(&bitmap, 0.35f, vertices, count, scale, scale, 0.0f, 0.0f, x0, y0, 1, info.userdata);
    }
    stbtt_FreeShape(&info, vertices);
}

}  // namespace

std::shared_ptr<TrueTypeFont> TrueTypeFont::For(const std::shared_ptr<host::FontAsset>& font,
                                                host::FontStyle style) {
    if (!font) return nullptr;
    auto face = font->Face(style);
    auto& faces = Faces();
    auto& slot = faces[face.get()];
    if (auto alive = slot.lock()) return alive;
    auto made = std::make_shared<TrueTypeFont>(face);
    slot = made;
    return made;
}

void TrueTypeFont::ClearCache() {
    Faces().clear();
}

TrueTypeFont::TrueTypeFont(std::shared_ptr<const host::FontAsset> face)
    : m_face(std::move(face)), m_info(sizeof(stbtt_fontinfo)), m_packer(std::make_unique<Packer>()) {
    const auto* data = reinterpret_cast<const unsigned char*>(m_face->Bytes().data());
    if (!stbtt_InitFont(&Info(m_info), data, 0))
        throw std::runtime_error("Failed to read font '" + m_face->Path() + "': it maps no characters.");
    m_texture = std::make_shared<host::Texture>(kAtlasSide, kAtlasSide, host::TextureFormat::RGBA32, false);
    m_texture->SetName(m_face->Name() + " glyphs");
    Reset();
}

TrueTypeFont::~TrueTypeFont() {
    auto& faces = Faces();
    auto it = faces.find(m_face.get());
    if (it != faces.end() && it->second.expired()) faces.erase(it);
}

void TrueTypeFont::Reset() {
    m_packer->nodes.assign(kAtlasSide, stbrp_node{});
    stbrp_init_target(&m_packer->context, kAtlasSide, kAtlasSide, m_packer->nodes.data(),
                      static_cast<int>(m_packer->nodes.size()));
    m_glyphs.clear();
    std::vector<glm::vec4> clear(static_cast<size_t>(kAtlasSide) * kAtlasSide, glm::vec4(1, 1, 1, 0));
    m_texture->SetPixels(clear);
    int x = 0, y = 0;
    Place(kSolidSide, kSolidSide, x, y);
    for (int dy = 0; dy < kSolidSide; ++dy)
        for (int dx = 0; dx < kSolidSide; ++dx)
            m_texture->SetPixel(x + dx, kAtlasSide - 1 - (y + dy), glm::vec4(1));
    ++m_version;
}

bool TrueTypeFont::Place(int width, int height, int& x, int& y) {
    stbrp_rect rect{};
    rect.w = width + 1;  // a clear texel between neighbours keeps filtering apart
    rect.h = height + 1;
    if (!stbrp_pack_rects(&m_packer->context, &rect, 1) || !rect.was_packed) return false;
    x = rect.x;
    y = rect.y;
    return true;
}

glm::vec2 TrueTypeFont::SolidUV() const {
    float c = (kSolidSide * 0.5f) / kAtlasSide;
    return {c, 1.0f - c};
}

float TrueTypeFont::Scale(int size) const {
    return stbtt_ScaleForPixelHeight(&Info(m_info), static_cast<float>(size));
}

float TrueTypeFont::Ascent(int size) const {
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&Info(m_info), &ascent, &descent, &gap);
    return static_cast<float>(ascent) * Scale(size);
}

const TrueTypeFont::Glyph& TrueTypeFont::GetGlyph(char32_t ch, int size) {
    if (size < 1) throw std::invalid_argument("Font size " + std::to_string(size) + " is below 1.");
    if (size > kMaxSize) size = kMaxSize;
    uint64_t key = (static_cast<uint64_t>(ch) << 16) | static_cast<uint64_t>(size);
    auto it = m_glyphs.find(key);
    if (it != m_glyphs.end()) return it->second;
    auto& info = Info(m_info);
    Glyph glyph;
    int index = ch <= 0x10FFFF ? stbtt_FindGlyphIndex(&info, static_cast<int>(ch)) : 0;
    if (index > 0 && index < m_face->Tables().numGlyphs) {
        float scale = Scale(size);
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&info, index, &advance, &bearing);
        glyph.advance = static_cast<float>(advance) * scale;
        glyph.found = true;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBox(&info, index, scale, scale, &x0, &y0, &x1, &y1);
        int w = x1 - x0, h = y1 - y0;
        if (w > 0 && h > 0 && w < kAtlasSide && h < kAtlasSide) {
            int px = 0, py = 0;
            if (!Place(w, h, px, py)) {
                Reset();
                Place(w, h, px, py);
            }
            std::vector<unsigned char> coverage(static_cast<size_t>(w) * h);
            Rasterize(info, index, scale, x0, y0, w, h, coverage.data());
            for (int row = 0; row < h; ++row)
                for (int col = 0; col < w; ++col)
                    m_texture->SetPixel(
                        px + col, kAtlasSide - 1 - (py + row),
                        glm::vec4(1, 1, 1, coverage[static_cast<size_t>(row) * w + col] / 255.0f));
            // The rasteriser's y grows downwards from the baseline.
            glyph.x0 = static_cast<float>(x0);
            glyph.x1 = static_cast<float>(x1);
            glyph.y0 = static_cast<float>(-y1);
            glyph.y1 = static_cast<float>(-y0);
            glyph.uv0 = {static_cast<float>(px) / kAtlasSide, 1.0f - static_cast<float>(py + h) / kAtlasSide};
            glyph.uv1 = {static_cast<float>(px + w) / kAtlasSide, 1.0f - static_cast<float>(py) / kAtlasSide};
        }
    }
    return m_glyphs.emplace(key, glyph).first->second;
}

}  // namespace uikit
