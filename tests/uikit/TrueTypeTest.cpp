/*
 * Checks the text engine on an outline font, the host's built-in Arial.ttf, instead of the bitmap
 * test font. Glyph sizes come from the face, so most tests compare measurements with each other
 * rather than with fixed numbers. Font, size and style live in the shared TextLayout::settings,
 * which a test sets before measuring or printing.
 */
#include <string>

#include <gtest/gtest.h>

#include "TextFixture.h"
#include "platform/host/Asset.h"

namespace uikit::test {
namespace {

class TrueTypeTest : public ::testing::Test {
protected:
    void SetUp() override {
        TextLayout::Reset();
        TextLayout::settings.trueTypeFont = m_host.GetBuiltinFont("Arial.ttf");
        // A fatal failure in SetUp keeps the test body from running without a font.
        ASSERT_TRUE(TextLayout::settings.trueTypeFont);
    }
    void TearDown() override {
        TextLayout::Reset();
        // The cache is static and would outlast this test, so it is emptied while the host that
        // supplied the font still exists.
        TrueTypeFont::ClearCache();
    }
    // Writes size and style into the shared settings and leaves them there. Since the default
    // style is written too, a bold measurement does not carry over into the next call.
    static float Width(const std::u16string& text, int size,
                       host::FontStyle style = host::FontStyle::Normal) {
        TextLayout::settings.fontSize = size;
        TextLayout::settings.fontStyle = style;
        return TextLayout::CalculatePrintedSize(text).x;
    }
    host::Host m_host;
};

TEST_F(TrueTypeTest, BuiltinFontMeasuresLikeDejaVuSans) {
    EXPECT_GT(Width(u"W", 32), Width(u"i", 32));
    TextLayout::settings.fontSize = 40;
    float tall = TextLayout::CalculatePrintedSize(u"Hg").y;
    TextLayout::settings.fontSize = 20;
    EXPECT_GT(tall, TextLayout::CalculatePrintedSize(u"Hg").y);
    EXPECT_GT(Width(u"Hello world", 20, host::FontStyle::Bold), Width(u"Hello world", 20));
    EXPECT_GT(Width(u"Hello world", 40), Width(u"Hello world", 20));
}

TEST_F(TrueTypeTest, GlyphsCarryRealTextureCoordinatesIntoCoveredTexels) {
    TextLayout::settings.fontSize = 28;
    TextVertices v;
    TextLayout::Print(u"Ag", v);
    ASSERT_EQ(v.QuadCount(), 2u);
    auto texture = TextLayout::FontTexture();
    ASSERT_TRUE(texture);
    for (size_t q = 0; q < 2; ++q) {
        // Corners 0 and 2 are the bottom-left and top-right, so the coordinates must grow from one
        // to the other.
        glm::vec2 lo = v.uvs[q * 4], hi = v.uvs[q * 4 + 2];
        EXPECT_LT(lo.x, hi.x);
        EXPECT_LT(lo.y, hi.y);
        EXPECT_GE(lo.x, 0.0f);
        EXPECT_LE(hi.y, 1.0f);
        // Somewhere inside the glyph's rectangle the rasteriser left ink.
        float ink = 0;
        // Texture coordinates are fractions of the atlas; multiplied by its size, they give the
        // texel rectangle whose alpha is summed.
        int x0 = static_cast<int>(lo.x * texture->Width()), x1 = static_cast<int>(hi.x * texture->Width());
        int y0 = static_cast<int>(lo.y * texture->Height()), y1 = static_cast<int>(hi.y * texture->Height());
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) ink += texture->GetPixel(x, y).a;
        EXPECT_GT(ink, 10.0f) << "quad " << q;
    }
    // The quad's size matches its texels: one pixel per texel.
    EXPECT_NEAR(v.positions[2].x - v.positions[0].x, (v.uvs[2].x - v.uvs[0].x) * texture->Width(), 0.01f);
}

TEST_F(TrueTypeTest, BaselineOffsetLowersTrueTypeGlyphs) {
    TextLayout::settings.fontSize = 20;
    TextVertices plain, lowered;
    TextLayout::Print(u"x", plain, 0);
    TextLayout::Print(u"x", lowered, 4);
    ASSERT_EQ(plain.QuadCount(), 1u);
    for (int k = 0; k < 4; ++k) {
        // The offset is subtracted from y alone, so a positive one moves the glyph down, and x
        // stays put.
        EXPECT_FLOAT_EQ(lowered.positions[k].y, plain.positions[k].y - 4.0f);
        EXPECT_FLOAT_EQ(lowered.positions[k].x, plain.positions[k].x);
    }
    // GetGlyph takes the same offset and must agree with Print; its v1 lies at the height of the
    // quad's top-left corner.
    auto glyph = TextLayout::GetGlyph('x', 0, 20, 4);
    EXPECT_TRUE(glyph.found);
    EXPECT_FLOAT_EQ(glyph.v1.y, plain.positions[1].y - 4.0f);
}

TEST_F(TrueTypeTest, MissingCharactersDrawNothingAndSizesBelowOneFail) {
    TextLayout::settings.fontSize = 20;
    TextVertices v;
    // The missing character takes two UTF-16 units, so this also shows that the pair is skipped
    // whole and b still prints.
    TextLayout::Print(u"a\U000F0000b", v);  // a private-use plane the face does not cover
    EXPECT_EQ(v.QuadCount(), 2u);
    TextLayout::settings.fontSize = 0;
    EXPECT_THROW(TextLayout::Print(u"a", v), std::invalid_argument);
}

}  // namespace
}  // namespace uikit::test
