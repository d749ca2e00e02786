/*
 * Checks pictures held in memory and the codecs around them: pixel access, bilinear sampling, size
 * limits, lifetime, and round trips through PNG, TGA, JPEG and EXR. Most tests start from a small
 * gradient, encode it and compare what a decoder gives back, sometimes using stb_image or OpenEXR
 * directly so that the encoder is not judged by its own reader. Rows are the recurring concern,
 * since pixel (0, 0) is at the bottom left while image files start at the top. The last part edits
 * encoded bytes on purpose and expects loading to fail with the existing picture unchanged.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <OpenEXR/ImfIO.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <stb_image.h>

#include "platform/graphics/ImageEncoder.h"
#include "platform/host/Asset.h"

namespace {

using host::ImageEncoder;
using host::Texture;
using host::TextureFormat;

const glm::vec4 kRed(1, 0, 0, 1);

// Built from the iterator range, so zero bytes inside the image data do not end the string early.
std::string AsString(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// A picture whose every pixel differs, so a flipped or shifted copy shows.
std::shared_ptr<Texture> Gradient(int w, int h, TextureFormat format = TextureFormat::RGBA32) {
    // Values are whole steps of 1/255, which 8-bit channels can hold, so lossless formats can be
    // compared exactly. The alpha term stays positive for widths up to 200.
    auto t = std::make_shared<Texture>(w, h, format, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t->SetPixel(x, y, glm::vec4(x / 255.0f, y / 255.0f, (x + y) % 7 / 255.0f, (200 - x) / 255.0f));
    return t;
}

// Compares channel by channel so that a failure names the one that differs.
void ExpectNear(const glm::vec4& a, const glm::vec4& b, float eps = 1e-4f) {
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(a[k], b[k], eps) << "channel " << k;
}

TEST(PictureTest, AlphaByFormatAndBottomLeftOrigin) {
    struct Case {
        TextureFormat format;
        float alphaRead;
        size_t rawSize;
    };
    for (const Case& c :
         {Case{TextureFormat::RGB24, 1.0f, 2 * 2 * 3}, Case{TextureFormat::RGBA32, 0.0f, 2 * 2 * 4}}) {
        Texture t(2, 2, c.format);
        t.SetPixel(1, 1, glm::vec4(0.2f, 0.4f, 0.6f, 0.0f));
        // The same write with alpha 0 reads back as 1 from RGB24, which has no alpha channel, and
        // as 0 from RGBA32.
        EXPECT_FLOAT_EQ(t.GetPixel(1, 1).a, c.alphaRead);
        EXPECT_NEAR(t.GetPixel(1, 1).g, 0.4f, 1.0f / 255);
        EXPECT_EQ(t.Pixels().size(), c.rawSize);

        t.SetPixel(0, 0, kRed);
        // Raw pixel storage starts with the bottom-left pixel, so the red written at (0, 0) is in
        // the first bytes.
        EXPECT_EQ(t.Pixels()[0], 255);
        EXPECT_EQ(t.Pixels()[1], 0);
        // The PNG's last row holds the bottom row, red first.
        auto png = ImageEncoder::EncodeToPNG(t);
        int w = 0, h = 0, n = 0;
        // The last argument asks for four channels whatever the file holds, so pixels are four
        // bytes apart in both cases and a missing alpha is filled with 255.
        stbi_uc* file = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 4);
        ASSERT_NE(file, nullptr);
        // With w = h = 2 this skips 1 * 2 * 4 = 8 bytes to reach the last row.
        const stbi_uc* lastRow = file + static_cast<size_t>(h - 1) * w * 4;
        EXPECT_EQ(lastRow[0], 255);
        EXPECT_EQ(lastRow[1], 0);
        EXPECT_EQ(lastRow[3], 255);
        // The top right pixel (1, 1) is the file's first row, second pixel.
        EXPECT_EQ(file[4 + 3], c.format == TextureFormat::RGB24 ? 255 : 0);
        stbi_image_free(file);
    }
}

TEST(PictureTest, BilinearSamplingAndScalingThroughIt) {
    Texture checker(2, 2, TextureFormat::RGBA32);
    // Colours are listed from the bottom row up, left to right: black, white on the bottom and
    // white, black on top.
    checker.SetPixels({glm::vec4(0, 0, 0, 1), glm::vec4(1), glm::vec4(1), glm::vec4(0, 0, 0, 1)});
    // The middle is equally far from all four texels, so two black and two white average to 0.5.
    ExpectNear(checker.GetPixelBilinear(0.5f, 0.5f), glm::vec4(0.5f, 0.5f, 0.5f, 1));
    // At a texel centre the texel itself; at the edge the wrap mode decides.
    ExpectNear(checker.GetPixelBilinear(0.25f, 0.25f), glm::vec4(0, 0, 0, 1));
    checker.wrapMode = host::TextureWrapMode::Clamp;
    // Texel centres are at 0.25 and 0.75, so u = 0 lies halfway between the first texel and its
    // neighbour on the left. Clamp repeats the first texel, which gives black; Repeat takes the
    // white one from the other side, which gives 0.5.
    ExpectNear(checker.GetPixelBilinear(0.0f, 0.25f), glm::vec4(0, 0, 0, 1));
    checker.wrapMode = host::TextureWrapMode::Repeat;
    ExpectNear(checker.GetPixelBilinear(0.0f, 0.25f), glm::vec4(0.5f, 0.5f, 0.5f, 1));
    // Each of these is a whole number away from 0.25, for example -3.75 + 4, so Repeat must give
    // the same colour.
    for (float far : {1.25f, 7.25f, -3.75f, 1024.25f})
        ExpectNear(checker.GetPixelBilinear(far, 0.25f), checker.GetPixelBilinear(0.25f, 0.25f));
    checker.wrapMode = host::TextureWrapMode::Clamp;
    // Far to the left and far above, clamping ends at the top-left texel, which is white. Values
    // this large must not overflow when turned into texel indices.
    ExpectNear(checker.GetPixelBilinear(-1e9f, 3e9f), glm::vec4(1));
    checker.wrapMode = host::TextureWrapMode::Repeat;
    EXPECT_THROW(checker.GetPixelBilinear(NAN, 0), std::invalid_argument);

    for (auto format : {TextureFormat::RGB24, TextureFormat::RGBA32}) {
        auto source = Gradient(4, 4, format);
        Texture scaled(2, 2, source->Format(), true);
        std::vector<glm::vec4> colors;
        // Pixel (1, 1) is i = 3 and samples at (0.5, 0.5). In texel units that is 0.5 * 4 - 0.5 =
        // 1.5, halfway between red values 1/255 and 2/255.
        for (int i = 0; i < 4; ++i)
            colors.push_back(source->GetPixelBilinear((i % 2) / 2.0f, (i / 2) / 2.0f));
        scaled.SetPixels(colors);
        EXPECT_EQ(scaled.Format(), format);
        EXPECT_TRUE(scaled.HasMipmaps());
        // A 2 x 2 picture has the levels 2 x 2 and 1 x 1.
        EXPECT_EQ(scaled.MipmapCount(), 2);
        // (1, 1) samples (0.5, 0.5): between source texels 1 and 2.
        EXPECT_NEAR(scaled.GetPixel(1, 1).r, 1.5f / 255, 1.0f / 255);
    }
}

TEST(PictureTest, BadSizesIndicesAndCountsChangeNothing) {
    // Sides run from 1 to 8192, and each is checked separately, so a long thin picture is refused
    // as well.
    for (auto [w, h] : {std::pair{0, 4}, {4, 0}, {-1, 4}, {8193, 1}, {1, 8193}})
        EXPECT_THROW(Texture(w, h), std::invalid_argument) << w << " x " << h;
    EXPECT_NO_THROW(Texture(8192, 1));
    // Four RGBA pixels need 16 bytes; 15 is one short.
    EXPECT_THROW(Texture("a", "a.png", 2, 2, std::vector<uint8_t>(15)), std::invalid_argument);

    auto t = Gradient(3, 2);
    const auto before = t->Pixels();
    // The picture is 3 wide and 2 high, so these are the first positions outside each edge.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 2}}) {
        EXPECT_THROW(t->SetPixel(x, y, kRed), std::out_of_range);
        EXPECT_THROW(t->GetPixel(x, y), std::out_of_range);
    }
    // Five colours for six pixels. The count has to be checked before writing, or the first five
    // pixels would already be changed.
    EXPECT_THROW(t->SetPixels(std::vector<glm::vec4>(5, kRed)), std::invalid_argument);
    EXPECT_EQ(t->Pixels(), before);
}

TEST(PictureTest, ApplyIsCountedAndLiveCountFollowsDestroy) {
    const int before = Texture::LiveCount();
    {
        auto t = std::make_shared<Texture>(4, 4);
        auto u = std::make_shared<Texture>(4, 4, TextureFormat::RGB24);
        EXPECT_EQ(Texture::LiveCount(), before + 2);
        t->Apply();
        // Counted like the plain call, whatever the argument.
        t->Apply(false);
        EXPECT_EQ(t->ApplyCount(), 2);
        EXPECT_EQ(u->ApplyCount(), 0);
        u->Destroy();
        // Destroying twice must be harmless and must lower the live count only once.
        u->Destroy();
        EXPECT_EQ(Texture::LiveCount(), before + 1);
        EXPECT_THROW(u->GetPixel(0, 0), std::logic_error);
        // Loading a good PNG does not bring a destroyed picture back; it answers false instead of
        // throwing.
        EXPECT_FALSE(u->LoadImage(AsString(ImageEncoder::EncodeToPNG(*t))));
    }
    // Leaving the scope removes t from the count, while u, already destroyed, is not subtracted
    // again.
    EXPECT_EQ(Texture::LiveCount(), before);
}

TEST(PictureTest, EncodersRoundTripThroughTheirDecoders) {
    for (auto format : {TextureFormat::RGBA32, TextureFormat::RGB24}) {
        // A row of 37 RGB pixels takes 111 bytes, not a multiple of four, so a mistake in row
        // padding would show. The unequal sides reveal swapped dimensions.
        auto source = Gradient(37, 21, format);
        // PNG: exact, back as RGBA32 without mipmaps.
        Texture back(1, 1, TextureFormat::RGB24, true);
        ASSERT_TRUE(back.LoadImage(AsString(ImageEncoder::EncodeToPNG(*source))));
        EXPECT_EQ(back.Format(), TextureFormat::RGBA32);
        EXPECT_FALSE(back.HasMipmaps());
        // GetPixels gives colours and not raw bytes, so an RGB24 source, whose alpha reads as 1,
        // can equal its RGBA32 copy.
        EXPECT_EQ(back.GetPixels(), source->GetPixels());

        // TGA through the bundle reader, which decodes it too.
        auto tga = host::MakeAsset("p/shot.tga", AsString(ImageEncoder::EncodeToTGA(*source)));
        EXPECT_EQ(std::static_pointer_cast<Texture>(tga)->GetPixels(), source->GetPixels());

        // JPEG at quality 100: same size, close colours.
        Texture jpeg(1, 1);
        ASSERT_TRUE(jpeg.LoadImage(AsString(ImageEncoder::EncodeToJPG(*source, 100))));
        EXPECT_EQ(jpeg.Width(), 37);
        EXPECT_EQ(jpeg.Height(), 21);
        // JPEG is lossy even at quality 100, hence the allowance of eight colour steps.
        EXPECT_NEAR(jpeg.GetPixel(30, 20).r, source->GetPixel(30, 20).r, 8.0f / 255);
        EXPECT_LT(ImageEncoder::EncodeToJPG(*source, 10).size(),
                  ImageEncoder::EncodeToJPG(*source, 100).size());
    }
}

// Reads EXR bytes the way any other program would.
class MemoryIStream : public Imf::IStream {
public:
    // Keeps a reference and no copy, so the byte vector must outlive the stream.
    explicit MemoryIStream(const std::vector<uint8_t>& bytes) : Imf::IStream("memory.exr"), m_bytes(bytes) {}
    bool read(char c[], int n) override {
        // Checked before copying, so a request past the end throws and neither the buffer nor the
        // position changes.
        if (m_pos + static_cast<uint64_t>(n) > m_bytes.size()) throw std::runtime_error("past the end");
        std::memcpy(c, m_bytes.data() + m_pos, static_cast<size_t>(n));
        m_pos += static_cast<uint64_t>(n);
        // False tells OpenEXR that the end has been reached. The bytes just requested were still
        // delivered in full.
        return m_pos < m_bytes.size();
    }
    uint64_t tellg() override { return m_pos; }
    // Accepts any position; the next read does the range check.
    void seekg(uint64_t pos) override { m_pos = pos; }

private:
    const std::vector<uint8_t>& m_bytes;
    uint64_t m_pos = 0;
};

TEST(PictureTest, ExrReadsBackThroughOpenExrWithSizeAndRows) {
    auto source = Gradient(9, 5);
    source->SetPixel(0, 0, glm::vec4(1, 0, 0, 0.5f));
    const auto bytes = ImageEncoder::EncodeToEXR(*source);
    ASSERT_FALSE(bytes.empty());
    MemoryIStream stream(bytes);
    Imf::RgbaInputFile file(stream);
    const auto window = file.dataWindow();
    const int w = window.max.x - window.min.x + 1, h = window.max.y - window.min.y + 1;
    ASSERT_EQ(w, 9);
    ASSERT_EQ(h, 5);
    std::vector<Imf::Rgba> pixels(static_cast<size_t>(w) * h);
    // OpenEXR finds a pixel at base + x + y * w with x and y in window coordinates, so the base is
    // shifted back by the window's origin to make the first pixel land at index 0.
    file.setFrameBuffer(pixels.data() - window.min.x - window.min.y * w, 1, static_cast<size_t>(w));
    file.readPixels(window.min.y, window.max.y);
    // The picture's bottom-left pixel is the file's last row, first pixel.
    const Imf::Rgba& bottomLeft = pixels[static_cast<size_t>(h - 1) * w];
    // Red stays at 1 beside an alpha of 0.5, so the colour is not multiplied by alpha.
    EXPECT_FLOAT_EQ(static_cast<float>(bottomLeft.r), 1.0f);
    EXPECT_NEAR(static_cast<float>(bottomLeft.a), 0.5f, 1.0f / 255);
    // Index 8 is the ninth pixel of the first row. Red depends on x alone, so 8/255 holds
    // whichever row this is.
    EXPECT_NEAR(static_cast<float>(pixels[8].r), 8.0f / 255, 1e-3);
}

// An encoder reports a destroyed picture by an empty result, whereas reading a pixel from one
// throws.
TEST(PictureTest, EncodersAnswerEmptyForADestroyedPicture) {
    auto t = Gradient(4, 4);
    t->Destroy();
    EXPECT_TRUE(ImageEncoder::EncodeToPNG(*t).empty());
    EXPECT_TRUE(ImageEncoder::EncodeToJPG(*t, 100).empty());
    EXPECT_TRUE(ImageEncoder::EncodeToTGA(*t).empty());
    EXPECT_TRUE(ImageEncoder::EncodeToEXR(*t).empty());
}

// The IHDR width and height sit at bytes 16 and 20 of a PNG, big-endian.
std::string WithPngSize(std::string png, uint32_t w, uint32_t h) {
    for (int i = 0; i < 4; ++i) {
        // The most significant byte goes first, so 8193, or 0x2001, is written as 00 00 20 01. The
        // chunk's checksum is not recomputed.
        png[static_cast<size_t>(16 + i)] = static_cast<char>((w >> (24 - 8 * i)) & 0xFF);
        png[static_cast<size_t>(20 + i)] = static_cast<char>((h >> (24 - 8 * i)) & 0xFF);
    }
    return png;
}

// The first code table of a JPEG made to count 512 codes, where 256 fit.
std::string WithOversizedCodeTable(std::string jpeg) {
    // Finds the marker that opens a Huffman table segment. After it come two length bytes and one
    // table id byte, so the sixteen counts, one per code length, begin at offset 5. Each is set to
    // 32, and 16 * 32 = 512.
    const size_t dht = jpeg.find("\xFF\xC4");
    if (dht == std::string::npos) return {};
    for (size_t k = 0; k < 16; ++k) jpeg[dht + 5 + k] = 0x20;
    return jpeg;
}

// The first compressed-data chunk made to claim 256 MiB.
std::string WithHugeDataChunk(std::string png) {
    const size_t idat = png.find("IDAT");
    // The length field is the four bytes before the chunk type, so the position must be at least 4
    // for the subtractions below.
    if (idat == std::string::npos || idat < 4) return {};
    png[idat - 4] = 0x10;
    png[idat - 3] = png[idat - 2] = png[idat - 1] = 0;
    return png;
}

TEST(PictureTest, LoadImageRefusesBadBytesAndKeepsThePicture) {
    auto source = Gradient(16, 16);
    const std::string png = AsString(ImageEncoder::EncodeToPNG(*source));
    const std::string tga = AsString(ImageEncoder::EncodeToTGA(*source));
    const std::string forged = WithOversizedCodeTable(AsString(ImageEncoder::EncodeToJPG(*source, 90)));
    ASSERT_FALSE(forged.empty());
    // The 33 bytes of the header-only case are the 8-byte PNG signature and the 25-byte IHDR
    // chunk, with no image data after them. TGA is listed because LoadImage takes only PNG and
    // JPEG, although the bundle reader does decode it.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"truncated PNG", png.substr(0, png.size() / 2)},
        {"PNG header only", png.substr(0, 33)},
        {"8,193 wide", WithPngSize(png, 8193, 1)},
        {"8,193 high", WithPngSize(png, 1, 8193)},
        {"not PNG or JPEG", tga},
        {"JPEG code table past its room", forged},
        {"PNG chunk longer than the file", WithHugeDataChunk(png)},
        {"text", "hello, picture"},
    };
    for (const auto& c : cases) {
        // Size and format both differ from the 16 x 16 RGBA source, so even a partly applied load
        // would be noticed.
        auto kept = Gradient(3, 2, TextureFormat::RGB24);
        const auto before = kept->Pixels();
        EXPECT_FALSE(kept->LoadImage(c.bytes)) << c.what;
        EXPECT_EQ(kept->Width(), 3) << c.what;
        EXPECT_EQ(kept->Height(), 2) << c.what;
        EXPECT_EQ(kept->Format(), TextureFormat::RGB24) << c.what;
        EXPECT_EQ(kept->Pixels(), before) << c.what;
    }
    // The bundle reader refuses them with a clear text.
    const struct {
        const char* entry;
        std::string bytes;
        const char* text;
    } refused[] = {
        {"ui/wide.png", WithPngSize(png, 8193, 1),
         "Failed to read asset 'ui/wide.png': the image is too large."},
        {"ui/forged.jpg", forged, "Failed to read asset 'ui/forged.jpg': not a readable image."},
        {"ui/huge.png", WithHugeDataChunk(png), "Failed to read asset 'ui/huge.png': not a readable image."},
    };
    for (const auto& c : refused) {
        try {
            host::MakeAsset(c.entry, c.bytes);
            ADD_FAILURE() << c.entry << " was read";
        } catch (const std::runtime_error& e) {
            // The whole text is compared. A header with too large a side gets its own message,
            // while damaged data is reported as unreadable.
            EXPECT_STREQ(e.what(), c.text);
        }
    }
}

}  // namespace
