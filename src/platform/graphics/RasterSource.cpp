/*
 * Points the sampler at a texture's storage without copying it: a picture supplies bytes, a render
 * texture floats, and reads go by whichever pointer is set.
 */
#include "platform/graphics/RasterSource.h"

#include "platform/graphics/Raster.h"
#include "platform/graphics/RenderTexture.h"

namespace host {

RasterSource::RasterSource(const Texture& picture)
    : m_width(picture.Width()),
      m_height(picture.Height()),
      m_filter(picture.filterMode),
      m_wrap(picture.wrapMode) {
    const int bpp = picture.BytesPerPixel();
    // Widened before multiplying, so large dimensions don't overflow int.
    const size_t expected =
        static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * static_cast<size_t>(bpp);
    if (!picture.IsDestroyed() && (bpp == 3 || bpp == 4) && m_width > 0 && m_height > 0 &&
        picture.Pixels().size() == expected) {
        m_bytes = picture.Pixels().data();
        m_bytesPerPixel = bpp;
    } else {
        Raster::WarnUnreadable(picture.GetInstanceID(), picture.Name());
        // Both pointers stay null, which makes Fetch return the magenta; a size of 1 keeps the
        // index arithmetic valid.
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
    // Static because the source keeps its address.
    static const glm::vec4 white(1.0f);
    static const RasterSource source = [] {
        RasterSource s;
        s.m_floats = &white;
        return s;
    }();
    return source;
}

}  // namespace host
