#pragma once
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
    glm::vec4 Sample(const glm::vec2& uv, FilterMode filter, TextureWrapMode wrap) const;

private:
    RasterSource() = default;
    const uint8_t* m_bytes = nullptr;
    const glm::vec4* m_floats = nullptr;
    int m_bytesPerPixel = 4;
    int m_width = 1;
    int m_height = 1;
    FilterMode m_filter = FilterMode::Bilinear;
    TextureWrapMode m_wrap = TextureWrapMode::Clamp;
};

}  // namespace host
