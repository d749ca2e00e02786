/*
 * Turns a picture's 8-bit pixels into PNG, JPG, TGA or EXR file bytes held in memory. Each encoder
 * first copies the rows into top-first order, then hands them to a library writer: stb_image_write
 * for the first three, which share one wrapper, and OpenEXR for the last. Both libraries deliver
 * output through an adapter here that fills a byte vector, so no file is opened. A failed write
 * gives back an empty vector, not a partial image.
 */
#include "platform/graphics/ImageEncoder.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfIO.h>
#include <OpenEXR/ImfRgbaFile.h>

// Static, so a test or tool that links its own copy of the writer does not
// collide with ours.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wconversion"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace host {

namespace {

// The stb writers may call this several times for one image, so each piece goes at the end of the
// vector that `context` points to.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// Pictures keep the bottom row first; files want the top one first.
std::vector<uint8_t> TopRowFirst(const Texture& picture) {
    const auto& pixels = picture.Pixels();
    const size_t stride = static_cast<size_t>(picture.Width()) * picture.BytesPerPixel();
    std::vector<uint8_t> rows(pixels.size());
    // Row y lands at Height - 1 - y: with three rows, row 0 is copied to row 2 and row 1 stays in
    // place. The copy needs rows packed without padding, since the stride is just width times
    // bytes per pixel.
    for (int y = 0; y < picture.Height(); ++y)
        std::memcpy(rows.data() + static_cast<size_t>(picture.Height() - 1 - y) * stride,
                    pixels.data() + static_cast<size_t>(y) * stride, stride);
    return rows;
}

// `write` takes the output vector and the flipped rows and answers whether it succeeded.
template <class Write>
std::vector<uint8_t> Encode(const Texture& picture, Write write) {
    std::vector<uint8_t> out;
    if (picture.IsDestroyed()) return out;
    const auto rows = TopRowFirst(picture);
    // A writer can fail after some bytes were appended; clearing them keeps empty as the one sign
    // of failure.
    if (!write(&out, rows.data())) out.clear();
    return out;
}

// Collects what the EXR writer writes; it seeks back to fill in offsets.
class MemoryStream : public Imf::OStream {
public:
    MemoryStream() : Imf::OStream("picture.exr") {}
    void write(const char c[], int n) override {
        const size_t end = static_cast<size_t>(m_position) + static_cast<size_t>(n);
        // Grow only when the write passes the end. After a seek back, the bytes are overwritten in
        // place and the length stays as it was.
        if (end > bytes.size()) bytes.resize(end);
        std::memcpy(bytes.data() + m_position, c, static_cast<size_t>(n));
        m_position = end;
    }
    uint64_t tellp() override { return m_position; }
    void seekp(uint64_t pos) override { m_position = pos; }

    std::vector<uint8_t> bytes;

private:
    uint64_t m_position = 0;
};

}  // namespace

std::vector<uint8_t> ImageEncoder::EncodeToPNG(const Texture& picture) {
    return Encode(picture, [&](std::vector<uint8_t>* out, const uint8_t* rows) {
        const int bpp = picture.BytesPerPixel();
        // Bytes per pixel doubles as stb's channel count, which holds because each channel takes
        // one byte.
        return stbi_write_png_to_func(Append, out, picture.Width(), picture.Height(), bpp, rows,
                                      picture.Width() * bpp) != 0;
    });
}

std::vector<uint8_t> ImageEncoder::EncodeToJPG(const Texture& picture, int quality) {
    return Encode(picture, [&](std::vector<uint8_t>* out, const uint8_t* rows) {
        // The clamp also keeps 0 away from stb, which would take it as a request for its default
        // quality; here 0 becomes 1, the lowest.
        return stbi_write_jpg_to_func(Append, out, picture.Width(), picture.Height(), picture.BytesPerPixel(),
                                      rows, std::clamp(quality, 1, 100)) != 0;
    });
}

std::vector<uint8_t> ImageEncoder::EncodeToTGA(const Texture& picture) {
    return Encode(picture, [&](std::vector<uint8_t>* out, const uint8_t* rows) {
        return stbi_write_tga_to_func(Append, out, picture.Width(), picture.Height(), picture.BytesPerPixel(),
                                      rows) != 0;
    });
}

std::vector<uint8_t> ImageEncoder::EncodeToEXR(const Texture& picture) {
    if (picture.IsDestroyed()) return {};
    const int w = picture.Width(), h = picture.Height(), bpp = picture.BytesPerPixel();
    const auto rows = TopRowFirst(picture);
    std::vector<Imf::Rgba> pixels(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint8_t* p = rows.data() + i * static_cast<size_t>(bpp);
        // Bytes 0 to 255 become 0 to 1, so 255 gives exactly 1.0. A picture without a fourth byte
        // gets an opaque alpha.
        pixels[i] = Imf::Rgba(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, bpp == 4 ? p[3] / 255.0f : 1.0f);
    }
    // Declared outside the try block so that it outlives the file, whose destructor still writes
    // to it.
    MemoryStream stream;
    try {
        // The file writes its offset table when it closes, hence the scope.
        Imf::RgbaOutputFile file(stream, Imf::Header(w, h), bpp == 4 ? Imf::WRITE_RGBA : Imf::WRITE_RGB);
        // The strides count pixels, not bytes: 1 to the next pixel, w to the next row.
        file.setFrameBuffer(pixels.data(), 1, static_cast<size_t>(w));
        file.writePixels(h);
    } catch (const std::exception&) {
        return {};
    }
    return std::move(stream.bytes);
}

}  // namespace host
