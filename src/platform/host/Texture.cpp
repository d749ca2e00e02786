/*
 * Keeps pictures as packed bytes, bottom row first, and decodes image files with stb_image.
 * Encoded bytes pass size, table and chunk checks and then a header read before the full decode,
 * whose rows are flipped into the stored order. Pixel access converts between floats from 0 to 1
 * and bytes from 0 to 255. Destroying a picture frees its bytes, so the pixel methods check for
 * that first and throw. All pictures share one atomic count of those still alive.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/host/Asset.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace host {

namespace {

// Bundles are read on loader threads, so pictures may be made off the main
// thread.
std::atomic<int> g_liveTextures{0};

// Runs before the byte count is computed from the sides, so that product is never taken from a
// negative or huge number.
void CheckSize(int width, int height) {
    if (width <= 0 || height <= 0 || width > Texture::kMaxSide || height > Texture::kMaxSide)
        throw std::invalid_argument("Failed to make the picture " + std::to_string(width) + " x " +
                                    std::to_string(height) + ": each side must be from 1 to 8192.");
}

// Rounds to the nearest byte: 0.5 becomes 127.5, plus 0.5 is 128. Values outside 0 to 1 are pinned
// first, because converting a float that does not fit the integer type is undefined.
uint8_t ToByte(float c) {
    if (!(c > 0.0f)) return 0;  // NaN too
    if (c >= 1.0f) return 255;
    // What lround gives, without its library call: exact in double.
    return static_cast<uint8_t>(static_cast<int>(static_cast<double>(c * 255.0f) + 0.5));
}

// Brings a column or row index into 0 to size - 1. With size 4, index -1 gives 0 when clamped and
// 3 when repeated, and index 4 gives 3 or 0. The sign test is needed because % keeps the sign of a
// negative index.
int Wrap(int i, int size, TextureWrapMode mode) {
    if (mode == TextureWrapMode::Clamp) return std::clamp(i, 0, size - 1);
    int m = i % size;
    return m < 0 ? m + size : m;
}

// Rows of `rgba` (stride bytes each) in reverse order, in place.
void FlipRows(std::vector<uint8_t>& bytes, int height, size_t stride) {
    // The two indexes meet in the middle: with 5 rows, 0 swaps with 4 and 1 with 3, and row 2
    // stays.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(bytes.begin() + static_cast<std::ptrdiff_t>(top * stride),
                         bytes.begin() + static_cast<std::ptrdiff_t>((top + 1) * stride),
                         bytes.begin() + static_cast<std::ptrdiff_t>(bottom * stride));
}

// Looks at the leading bytes only; whether the rest decodes is left to DecodeImage.
bool IsPngOrJpeg(const std::string& bytes) {
    static const unsigned char png[] = {0x89, 'P', 'N', 'G'};
    static const unsigned char jpeg[] = {0xFF, 0xD8, 0xFF};
    return (bytes.size() >= 4 && std::memcmp(bytes.data(), png, 4) == 0) ||
           (bytes.size() >= 3 && std::memcmp(bytes.data(), jpeg, 3) == 0);
}

// The image reader tries JPEG first and takes any input that opens with the
// start-of-image marker (fill bytes allowed) as one.
bool LooksLikeJpeg(const std::string& bytes) {
    // Looser than IsPngOrJpeg: FF FF D8 counts here but not there, since the extra FF is a fill
    // byte.
    size_t i = 0;
    if (bytes.empty() || static_cast<uint8_t>(bytes[0]) != 0xFF) return false;
    while (i < bytes.size() && static_cast<uint8_t>(bytes[i]) == 0xFF) ++i;
    return i < bytes.size() && static_cast<uint8_t>(bytes[i]) == 0xD8;
}

// The image reader builds each Huffman table of a JPEG into room for 256
// codes without checking that the table's counts fit, so a forged table
// writes past that room. Every place that could be read as a table
// definition (FF C4, its length, then tables of 1 + 16 count bytes and the
// values they count) is checked here as the reader would walk it; a valid
// table never counts more than 256 codes.
bool HuffmanTablesFit(const std::string& bytes) {
    // Reads past the end count as 0, so a table cut off by the end of the data is judged by the
    // bytes that exist.
    const auto at = [&](size_t i) -> unsigned {
        return i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : 0u;
    };
    // Tries every offset instead of following the segments, so no definition is missed because of
    // where it sits. The test is written m + 1 < size because size - 1 would wrap on empty input.
    for (size_t m = 0; m + 1 < bytes.size(); ++m) {
        if (at(m) != 0xFF || at(m + 1) != 0xC4) continue;
        // The stored length includes its own two bytes. A length of 31 leaves 29, which is exactly
        // one table with 12 values: 1 + 16 + 12.
        long long left = static_cast<long long>((at(m + 2) << 8) | at(m + 3)) - 2;
        size_t pos = m + 4;
        while (left > 0 && pos < bytes.size()) {
            unsigned count = 0;
            // k starts at 1 to skip the byte at pos that holds the table's class and number.
            for (size_t k = 1; k <= 16; ++k) count += at(pos + k);
            if (count > 256) return false;
            pos += 17 + count;
            left -= 17 + static_cast<long long>(count);
        }
    }
    return true;
}

// The PNG reader sizes its buffer for the compressed data from each chunk's
// declared length before it reads the chunk, so a few bytes claiming a huge
// chunk make it reserve hundreds of megabytes. Every chunk must fit in what
// the file holds.
bool PngChunksFit(const std::string& bytes) {
    static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
    // Data without the full PNG signature passes, as there are no chunks to check.
    if (bytes.size() < 8 || bytes.compare(0, 8, kSignature, 8) != 0) return true;
    size_t at = 8;
    while (at + 8 <= bytes.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        // Held in 64 bits so that adding 12 to the largest 32-bit length cannot wrap.
        const uint64_t length =
            (uint64_t{p[0]} << 24) | (uint64_t{p[1]} << 16) | (uint64_t{p[2]} << 8) | p[3];
        // The 12 bytes are the length, type and checksum fields, 4 each. With 20 bytes left, a
        // declared length of 8 fits and 9 does not. The subtraction cannot wrap, as the loop
        // condition keeps `at` below the size.
        if (length + 12 > bytes.size() - at) return false;
        if (bytes.compare(at + 4, 4, "IEND") == 0) return true;
        at += 12 + length;
    }
    // Data that runs out before an IEND chunk passes as well; the decoder judges it.
    return true;
}

}  // namespace

// On failure only `reason` is written; the size and pixels keep what the caller had. On success
// `reason` is left as it was.
bool DecodeImage(const std::string& bytes, int& width, int& height, std::vector<uint8_t>& rgba,
                 std::string& reason) {
    // This limit also makes the later conversion of the size to int exact.
    if (bytes.size() > static_cast<size_t>(1) << 30) {
        reason = "the image is too large";
        return false;
    }
    if ((LooksLikeJpeg(bytes) && !HuffmanTablesFit(bytes)) || !PngChunksFit(bytes)) {
        reason = "not a readable image";
        return false;
    }
    int w = 0, h = 0, n = 0;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    // Only the header is read here, so an oversized picture is refused before memory for its
    // pixels is reserved.
    if (!stbi_info_from_memory(data, size, &w, &h, &n) || w <= 0 || h <= 0) {
        reason = "not a readable image";
        return false;
    }
    if (w > Texture::kMaxSide || h > Texture::kMaxSide ||
        static_cast<long long>(w) * h > Texture::kMaxPixels) {
        reason = "the image is too large";
        return false;
    }
    // The last argument asks for four channels whatever the file has, so the result is always
    // RGBA. `n` still reports the file's own channel count.
    stbi_uc* pixels = stbi_load_from_memory(data, size, &w, &h, &n, 4);
    if (!pixels) {
        reason = stbi_failure_reason();
        return false;
    }
    // The reader allocated this buffer, so the pixels are copied out and it is released with the
    // reader's own function.
    rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
    // Image files store the top row first; pictures keep the bottom one first.
    FlipRows(rgba, h, static_cast<size_t>(w) * 4);
    width = w;
    height = h;
    return true;
}

// Takes over ready RGBA bytes, which must number exactly width * height * 4: a 2 x 3 picture needs
// 24.
Texture::Texture(std::string name, std::string path, int width, int height, std::vector<uint8_t> rgba)
    : Asset(std::move(name), std::move(path)),
      m_width(width),
      m_height(height),
      m_format(TextureFormat::RGBA32),
      m_mipChain(false),
      m_pixels(std::move(rgba)) {
    CheckSize(width, height);
    if (m_pixels.size() != static_cast<size_t>(width) * height * 4)
        throw std::invalid_argument("Failed to make the picture '" + Name() +
                                    "': the byte count does not match its size.");
    // Counted last: if the constructor throws, the destructor does not run, and an earlier
    // increment would never be taken back.
    ++g_liveTextures;
}

Texture::Texture(int width, int height, TextureFormat format, bool mipChain)
    : Asset({}, {}), m_width(width), m_height(height), m_format(format), m_mipChain(mipChain) {
    CheckSize(width, height);
    if (format != TextureFormat::RGB24 && format != TextureFormat::RGBA32)
        throw std::invalid_argument("Failed to make a picture: the format is not RGB24 or RGBA32.");
    // All bytes start at zero, which is black, and fully transparent in RGBA32.
    m_pixels.assign(static_cast<size_t>(width) * height * BytesPerPixel(), 0);
    ++g_liveTextures;
}

Texture::~Texture() {
    // Destroy has already lowered the count for a destroyed picture, so it must not drop twice.
    if (!IsDestroyed()) --g_liveTextures;
}

void Texture::Destroy() {
    if (IsDestroyed()) return;
    Asset::Destroy();
    --g_liveTextures;
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<uint8_t>().swap(m_pixels);
}

int Texture::LiveCount() {
    return g_liveTextures.load();
}

// Counts the halvings of the longer side down to 1, rounding down. 256 x 64 gives 9 levels, and a
// longer side of 5 gives 3 (5, 2, 1).
int Texture::MipmapCount() const {
    if (!m_mipChain) return 1;
    int levels = 1;
    for (int side = std::max(m_width, m_height); side > 1; side /= 2) ++levels;
    return levels;
}

// `operation` is a phrase that completes "Failed to ..." in the message.
void Texture::CheckAlive(const char* operation) const {
    if (IsDestroyed())
        throw std::logic_error(std::string("Failed to ") + operation + " '" + Name() +
                               "': the picture is destroyed.");
}

// Returns the byte offset of a pixel after checking both the picture and the coordinates. In an
// RGB24 picture 4 wide, pixel (1, 2) is at (2 * 4 + 1) * 3 = 27.
size_t Texture::IndexOf(int x, int y, const char* operation) const {
    CheckAlive(operation);
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        throw std::out_of_range(std::string("Failed to ") + operation + " '" + Name() + "': pixel (" +
                                std::to_string(x) + ", " + std::to_string(y) + ") is outside the " +
                                std::to_string(m_width) + " x " + std::to_string(m_height) + " picture.");
    return (static_cast<size_t>(y) * m_width + x) * BytesPerPixel();
}

glm::vec4 Texture::GetPixel(int x, int y) const {
    const uint8_t* p = m_pixels.data() + IndexOf(x, y, "read a pixel of");
    // RGB24 stores no alpha byte, so p[3] would belong to the next pixel; such pictures read as
    // opaque.
    const float a = m_format == TextureFormat::RGBA32 ? p[3] / 255.0f : 1.0f;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, a};
}

void Texture::SetPixel(int x, int y, const glm::vec4& color) {
    uint8_t* p = m_pixels.data() + IndexOf(x, y, "set a pixel of");
    p[0] = ToByte(color.r);
    p[1] = ToByte(color.g);
    p[2] = ToByte(color.b);
    if (m_format == TextureFormat::RGBA32) p[3] = ToByte(color.a);
}

// Writes `count` pixels rightwards from (x, y) within one row. A count of zero or less returns
// before any check, even on a destroyed picture.
void Texture::SetPixelRow(int x, int y, const glm::vec4* colors, int count) {
    if (count <= 0) return;
    // Both ends are checked before the first write, so a row that does not fit throws and changes
    // nothing.
    IndexOf(x + count - 1, y, "set a row of");
    uint8_t* p = m_pixels.data() + IndexOf(x, y, "set a row of");
    const bool alpha = m_format == TextureFormat::RGBA32;
    for (int i = 0; i < count; ++i, p += BytesPerPixel()) {
        p[0] = ToByte(colors[i].r);
        p[1] = ToByte(colors[i].g);
        p[2] = ToByte(colors[i].b);
        if (alpha) p[3] = ToByte(colors[i].a);
    }
}

// Lists the pixels row by row from y = 0, the bottom row, which is the order SetPixels expects.
std::vector<glm::vec4> Texture::GetPixels() const {
    CheckAlive("read the pixels of");
    std::vector<glm::vec4> colors;
    colors.reserve(static_cast<size_t>(m_width) * m_height);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) colors.push_back(GetPixel(x, y));
    return colors;
}

void Texture::SetPixels(const std::vector<glm::vec4>& colors) {
    CheckAlive("set the pixels of");
    // The count must match exactly, and it is checked before any write, so a wrong list leaves the
    // picture unchanged.
    if (colors.size() != static_cast<size_t>(m_width) * m_height)
        throw std::invalid_argument("Failed to set the pixels of '" + Name() +
                                    "': " + std::to_string(colors.size()) + " colours for " +
                                    std::to_string(static_cast<long long>(m_width) * m_height) + " pixels.");
    const size_t bpp = static_cast<size_t>(BytesPerPixel());
    for (size_t i = 0; i < colors.size(); ++i) {
        uint8_t* p = m_pixels.data() + i * bpp;
        p[0] = ToByte(colors[i].r);
        p[1] = ToByte(colors[i].g);
        p[2] = ToByte(colors[i].b);
        if (bpp == 4) p[3] = ToByte(colors[i].a);
    }
}

// Blends the four pixels around (u, v), where 0 to 1 spans the picture. The wrap mode decides
// which pixels stand in beyond the edges.
glm::vec4 Texture::GetPixelBilinear(float u, float v) const {
    CheckAlive("sample");
    if (!std::isfinite(u) || !std::isfinite(v))
        throw std::invalid_argument("Failed to sample '" + Name() + "': the coordinates are not finite.");
    // Repeating is periodic in whole units and clamping flat beyond the
    // edges, so far-out coordinates fold in before the conversion to int.
    if (wrapMode == TextureWrapMode::Repeat) {
        u -= std::floor(u);
        v -= std::floor(v);
    } else {
        u = std::clamp(u, -1.0f, 2.0f);
        v = std::clamp(v, -1.0f, 2.0f);
    }
    // Pixel centres lie at half positions, hence the 0.5. With width 4, u = 0.5 gives 1.5, an even
    // mix of columns 1 and 2; u = 0 gives -0.5, which mixes columns 3 and 0 when repeating and
    // stays on column 0 when clamping.
    const float fx = u * static_cast<float>(m_width) - 0.5f;
    const float fy = v * static_cast<float>(m_height) - 0.5f;
    const float flx = std::floor(fx), fly = std::floor(fy);
    const float tx = fx - flx, ty = fy - fly;
    // The floor comes first because a cast alone rounds towards zero and would turn -0.5 into 0
    // instead of -1.
    const int cx = static_cast<int>(flx), cy = static_cast<int>(fly);
    // Each neighbour is wrapped on its own, so in Repeat mode the one right of the last column is
    // column 0.
    const int x0 = Wrap(cx, m_width, wrapMode), x1 = Wrap(cx + 1, m_width, wrapMode);
    const int y0 = Wrap(cy, m_height, wrapMode), y1 = Wrap(cy + 1, m_height, wrapMode);
    const size_t bpp = static_cast<size_t>(BytesPerPixel());
    const auto at = [&](int x, int y) {
        return m_pixels.data() + (static_cast<size_t>(y) * m_width + x) * bpp;
    };
    const uint8_t* p00 = at(x0, y0);
    const uint8_t* p10 = at(x1, y0);
    const uint8_t* p01 = at(x0, y1);
    const uint8_t* p11 = at(x1, y1);
    // The four weights add up to 1, so an area of one colour keeps that colour.
    const float w00 = (1 - tx) * (1 - ty), w10 = tx * (1 - ty), w01 = (1 - tx) * ty, w11 = tx * ty;
    // Starting from 1 leaves alpha opaque for RGB24, where the loop fills three channels only.
    glm::vec4 c(1.0f);
    for (size_t k = 0; k < bpp; ++k)
        c[static_cast<int>(k)] = (p00[k] * w00 + p10[k] * w10 + p01[k] * w01 + p11[k] * w11) / 255.0f;
    return c;
}

void Texture::Apply(bool /*updateMipmaps*/) {
    CheckAlive("upload");
    // Nothing to send to a device here; the count is what tests observe.
    ++m_applyCount;
}

// Replaces the whole picture, size included, with a decoded PNG or JPEG; other kinds are refused
// even if the reader knows them. Afterwards the format is RGBA32 with a single mip level, whatever
// it was before.
bool Texture::LoadImage(const std::string& bytes) {
    if (IsDestroyed() || !IsPngOrJpeg(bytes)) return false;
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    std::string reason;
    // Decoding goes into locals, so a failure returns false with the old picture intact.
    if (!DecodeImage(bytes, w, h, rgba, reason)) return false;
    m_width = w;
    m_height = h;
    m_format = TextureFormat::RGBA32;
    m_mipChain = false;
    m_pixels = std::move(rgba);
    return true;
}

}  // namespace host
