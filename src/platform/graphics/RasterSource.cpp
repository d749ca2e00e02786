#include "platform/graphics/RasterSource.h"

#include <cmath>
#include <set>
#include <string>

#include "platform/graphics/Raster.h"
#include "platform/graphics/RenderTexture.h"

namespace host {

namespace {

int WrapIndex(int i, int size, TextureWrapMode wrap) {
    if (wrap == TextureWrapMode::Clamp) return i < 0 ? 0 : (i >= size ? size - 1 : i);
    const int m = i % size;
    return m < 0 ? m + size : m;
}

// Far-out coordinates fold in before the conversion to int: repeating is
// periodic and clamping flat beyond the edges.
float Fold(float t, TextureWrapMode wrap) {
    if (!std::isfinite(t)) return 0.0f;
    if (wrap == TextureWrapMode::Repeat) return t - std::floor(t);
    return t < -1.0f ? -1.0f : (t > 2.0f ? 2.0f : t);
}

}  // namespace

RasterSource::RasterSource(const Texture& picture)
    : m_width(picture.Width()),
      m_height(picture.Height()),
      m_filter(picture.filterMode),
      m_wrap(picture.wrapMode) {
    const int bpp = picture.BytesPerPixel();
    const size_t expected =
        static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * static_cast<size_t>(bpp);
    if (!picture.IsDestroyed() && (bpp == 3 || bpp == 4) && m_width > 0 && m_height > 0 &&
        picture.Pixels().size() == expected) {
        m_bytes = picture.Pixels().data();
        m_bytesPerPixel = bpp;
    } else {
        Raster::WarnUnreadable(picture.GetInstanceID(), picture.Name());
        m_width = m_height = 1;
    }
}

RasterSource::RasterSource(RenderTexture& texture)
    : m_floats(texture.Colors().data()),
      m_width(texture.Width()),
      m_height(texture.Height()),
      m_filter(texture.filterMode),
      m_wrap(texture.wrapMode) {}

const RasterSource& RasterSource::White() {
    static const glm::vec4 white(1.0f);
    static const RasterSource source = [] {
        RasterSource s;
        s.m_floats = &white;
        return s;
    }();
    return source;
}

glm::vec4 RasterSource::Sample(const glm::vec2& uv, FilterMode filter, TextureWrapMode wrap) const {
    const float u = Fold(uv.x, wrap), v = Fold(uv.y, wrap);
    const float fx = u * static_cast<float>(m_width), fy = v * static_cast<float>(m_height);
    if (filter == FilterMode::Point) {
        const int x = WrapIndex(static_cast<int>(std::floor(fx)), m_width, wrap);
        const int y = WrapIndex(static_cast<int>(std::floor(fy)), m_height, wrap);
        return Fetch(x, y);
    }
    const float gx = fx - 0.5f, gy = fy - 0.5f;
    const float lx = std::floor(gx), ly = std::floor(gy);
    const float tx = gx - lx, ty = gy - ly;
    const int cx = static_cast<int>(lx), cy = static_cast<int>(ly);
    const int x0 = WrapIndex(cx, m_width, wrap), x1 = WrapIndex(cx + 1, m_width, wrap);
    const int y0 = WrapIndex(cy, m_height, wrap), y1 = WrapIndex(cy + 1, m_height, wrap);
    // Exactly on a texel centre (a picture drawn at its own size) one texel
    // is the answer; skipping the other three is most of a UI frame's time.
    if (tx == 0.0f && ty == 0.0f) return Fetch(x0, y0);
    const glm::vec4 bottom = Fetch(x0, y0) * (1.0f - tx) + Fetch(x1, y0) * tx;
    const glm::vec4 top = Fetch(x0, y1) * (1.0f - tx) + Fetch(x1, y1) * tx;
    return bottom * (1.0f - ty) + top * ty;
}

}  // namespace host
