#pragma once
#include <cmath>
#include <cstdint>

#include <glm/glm.hpp>

#include "platform/host/Asset.h"

namespace host {

class RenderTexture;

// A picture or a render texture as the raster reads it: texels by index or
// sampled by texture coordinate, point or bilinear by the texture's filter,
// clamped or repeated by its wrap. A picture the sampler cannot read (a
// destroyed one, an unknown format) reads opaque magenta and warns once, so
// a capture shows the fault instead of failing. Holds pointers into the
// texture's storage: valid while that storage is neither released nor
// resized.
class RasterSource {
public:
    static constexpr glm::vec4 kUnreadable{1.0f, 0.0f, 1.0f, 1.0f};

    explicit RasterSource(const Texture& picture);
    // Makes the storage of a released render texture again first.
    explicit RasterSource(RenderTexture& texture);
    // One white texel: what a material without a main texture samples.
    static const RasterSource& White();

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    FilterMode Filter() const { return m_filter; }
    TextureWrapMode Wrap() const { return m_wrap; }
    bool Readable() const { return m_bytes != nullptr || m_floats != nullptr; }
    // The texels read, so a copy can tell that it reads what it writes.
    const void* Storage() const { return m_floats ? static_cast<const void*>(m_floats) : m_bytes; }
    // Texels of row y, bottom row 0: floats or bytes, whichever it keeps.
    const glm::vec4* FloatRow(int y) const {
        return m_floats ? m_floats + static_cast<size_t>(y) * static_cast<size_t>(m_width) : nullptr;
    }
    const uint8_t* ByteRow(int y) const {
        return m_bytes ? m_bytes + static_cast<size_t>(y) * static_cast<size_t>(m_width) *
                                       static_cast<size_t>(m_bytesPerPixel)
                       : nullptr;
    }
    int BytesPerPixel() const { return m_bytesPerPixel; }

    // The texel at (x, y), row 0 at the bottom; indices must be inside.
    glm::vec4 Fetch(int x, int y) const {
        const size_t i = static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x);
        if (m_floats) return m_floats[i];
        if (!m_bytes) return kUnreadable;
        const uint8_t* p = m_bytes + i * static_cast<size_t>(m_bytesPerPixel);
        constexpr float k = 1.0f / 255.0f;
        return {p[0] * k, p[1] * k, p[2] * k, m_bytesPerPixel == 4 ? p[3] * k : 1.0f};
    }
    // By the texture's own filter and wrap; texel centres at (i + 0.5) / size.
    glm::vec4 Sample(const glm::vec2& uv) const { return Sample(uv, m_filter, m_wrap); }
    // Within 1/256 of a texel centre reads that texel alone: a picture drawn
    // at its own size lands there up to rounding, and one texel in place of
    // four is most of a UI frame's time.
    glm::vec4 Sample(const glm::vec2& uv, FilterMode filter, TextureWrapMode wrap) const {
        if (filter == FilterMode::Bilinear) {
            // Inside the texel centres neither wrap mode changes anything:
            // the same answer as below without the folding.
            const float gx = uv.x * static_cast<float>(m_width) - 0.5f;
            const float gy = uv.y * static_cast<float>(m_height) - 0.5f;
            if (gx >= 0.0f && gy >= 0.0f && gx <= static_cast<float>(m_width - 1) &&
                gy <= static_cast<float>(m_height - 1))
                return Interior(gx, gy);
        }
        const float fx = Fold(uv.x, wrap) * static_cast<float>(m_width);
        const float fy = Fold(uv.y, wrap) * static_cast<float>(m_height);
        if (filter == FilterMode::Point)
            return Fetch(WrapIndex(static_cast<int>(std::floor(fx)), m_width, wrap),
                         WrapIndex(static_cast<int>(std::floor(fy)), m_height, wrap));
        const float gx = fx - 0.5f, gy = fy - 0.5f;
        const float lx = std::floor(gx), ly = std::floor(gy);
        float tx = gx - lx, ty = gy - ly;
        int cx = static_cast<int>(lx), cy = static_cast<int>(ly);
        Snap(tx, cx);
        Snap(ty, cy);
        const int x0 = WrapIndex(cx, m_width, wrap), y0 = WrapIndex(cy, m_height, wrap);
        if (tx == 0.0f && ty == 0.0f) return Fetch(x0, y0);
        const int x1 = WrapIndex(cx + 1, m_width, wrap), y1 = WrapIndex(cy + 1, m_height, wrap);
        return Mix(x0, y0, x1, y1, tx, ty);
    }

private:
    RasterSource() = default;
    static constexpr float kSnap = 1.0f / 256.0f;
    // A weight within kSnap of a texel centre becomes that centre.
    static void Snap(float& t, int& index) {
        if (t < kSnap) {
            t = 0.0f;
        } else if (t > 1.0f - kSnap) {
            t = 0.0f;
            ++index;
        }
    }
    glm::vec4 Mix(int x0, int y0, int x1, int y1, float tx, float ty) const {
        const glm::vec4 bottom = Fetch(x0, y0) * (1.0f - tx) + Fetch(x1, y0) * tx;
        const glm::vec4 top = Fetch(x0, y1) * (1.0f - tx) + Fetch(x1, y1) * tx;
        return bottom * (1.0f - ty) + top * ty;
    }
    glm::vec4 Interior(float gx, float gy) const {
        int x0 = static_cast<int>(gx), y0 = static_cast<int>(gy);
        float tx = gx - static_cast<float>(x0), ty = gy - static_cast<float>(y0);
        Snap(tx, x0);
        Snap(ty, y0);
        if (tx == 0.0f && ty == 0.0f) return Fetch(x0, y0);
        const int x1 = x0 + 1 < m_width ? x0 + 1 : x0, y1 = y0 + 1 < m_height ? y0 + 1 : y0;
        return Mix(x0, y0, x1, y1, tx, ty);
    }
    // Far-out coordinates fold in before the conversion to int: repeating
    // is periodic and clamping flat beyond the edges, so an index is at
    // most one texel beyond either end.
    static float Fold(float t, TextureWrapMode wrap) {
        if (!std::isfinite(t)) return 0.0f;
        if (wrap == TextureWrapMode::Repeat) return t - std::floor(t);
        return t < -1.0f ? -1.0f : (t > 2.0f ? 2.0f : t);
    }
    static int WrapIndex(int i, int size, TextureWrapMode wrap) {
        if (wrap == TextureWrapMode::Clamp) return i < 0 ? 0 : (i >= size ? size - 1 : i);
        if (i < 0) i += size;
        if (i >= size) i -= size;
        return i < 0 || i >= size ? 0 : i;
    }
    const uint8_t* m_bytes = nullptr;
    const glm::vec4* m_floats = nullptr;
    int m_bytesPerPixel = 4;
    int m_width = 1;
    int m_height = 1;
    FilterMode m_filter = FilterMode::Bilinear;
    TextureWrapMode m_wrap = TextureWrapMode::Clamp;
};

}  // namespace host
