/*
 * Checks the quads that TextLayout::Print makes from marked-up text, then hit-testing, links and
 * the UTF-8/UTF-16 conversions. A test writes the shared TextLayout::settings, prints into a
 * TextVertices and reads its corners back, four to a quad: bottom-left, top-left, top-right,
 * bottom-right. The text starts at the origin and runs down into negative y, so the first line of
 * the test font spans 0 to -20. The fixture resets the settings around each test, so they must be
 * set before Print and do not carry over.
 */
#include <string>

#include <gtest/gtest.h>

#include "TextFixture.h"
#include "platform/uikit/TextMarkup.h"
#include "platform/uikit/TextUnicode.h"

namespace uikit::test {
namespace {

using PrintTest = TextEngineTest;

// The search starts from 0, so an empty list gives 0.
float Right(const TextVertices& v) {
    float x = 0;
    for (const auto& p : v.positions) x = std::max(x, p.x);
    return x;
}

TEST_F(PrintTest, ColourTagsTakeNoRoomAndColourTheirText) {
    // A tint that is neither white nor red tells tagged text, which ignores the tint's colour,
    // from untagged text, which takes it.
    TextLayout::settings.tint = glm::vec4(0.2f, 0.4f, 0.6f, 1.0f);
    TextVertices tagged, plain;
    TextLayout::Print(u"[ff0000]red[-] text", tagged);
    TextLayout::Print(u"red text", plain);
    ASSERT_EQ(tagged.QuadCount(), plain.QuadCount());
    EXPECT_FLOAT_EQ(Right(tagged), Right(plain));
    for (size_t q = 0; q < tagged.QuadCount(); ++q) {
        // The first three quads are the letters of red. A space makes no quad, so quad 3 is
        // already the t of text.
        glm::vec4 expected = q < 3 ? glm::vec4(1, 0, 0, 1) : TextLayout::settings.tint;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(tagged.colors[q * 4 + k], expected) << "quad " << q;
    }
    // Eight hex digits carry their own alpha, times the tint's.
    TextLayout::settings.tint = glm::vec4(1, 1, 1, 0.5f);
    TextVertices alpha;
    TextLayout::Print(u"[00ff0080]g", alpha);
    // Hex 80 is 128 of 255, about 0.502, and the tint halves it to about 0.251.
    EXPECT_NEAR(alpha.colors[0].a, 0.5f * 128.0f / 255.0f, 1e-5f);
    EXPECT_EQ(glm::vec3(alpha.colors[0]), glm::vec3(0, 1, 0));
}

TEST_F(PrintTest, MalformedTagsPrintAsWritten) {
    for (const char16_t* text : {u"[ff00 x", u"[gg0000]x", u"[url=http://a", u"[sub", u"[ff0000", u"[/q]"}) {
        TextVertices v;
        TextLayout::Print(text, v);
        size_t visible = 0;
        // Each character but the space must draw a quad, brackets included: the first text has
        // seven characters, one of them a space, and so six quads.
        for (char16_t c : std::u16string(text)) visible += c != ' ';
        EXPECT_EQ(v.QuadCount(), visible) << ToUtf8(text);
        // StripMarkup must agree with Print on what counts as a tag, or stripped text would differ
        // from the text on screen.
        EXPECT_EQ(StripMarkup(text), std::u16string(text));
    }
    EXPECT_EQ(StripMarkup(u"[b]a[/b][ff0000]b[-][url=x]c[/url]"), u"abc");
}

TEST_F(PrintTest, SubscriptPrintsAtThreeQuartersScale) {
    TextVertices normal, sub, sup;
    TextLayout::Print(u"2", normal);
    TextLayout::Print(u"[sub]2[/sub]", sub);
    TextLayout::Print(u"[sup]2[/sup]", sup);
    ASSERT_EQ(sub.QuadCount(), 1u);
    // Corners 0 and 2 are diagonal and give the width; corners 0 and 1 share the left edge and
    // give the height.
    auto width = [](const TextVertices& v) { return v.positions[2].x - v.positions[0].x; };
    auto height = [](const TextVertices& v) { return v.positions[1].y - v.positions[0].y; };
    EXPECT_FLOAT_EQ(width(sub), 0.75f * width(normal));
    EXPECT_FLOAT_EQ(height(sub), 0.75f * height(normal));
    EXPECT_FLOAT_EQ(width(sup), 0.75f * width(normal));
    // The subscript sits lower than the superscript.
    EXPECT_LT(sub.positions[0].y, sup.positions[0].y);
}

TEST_F(PrintTest, EffectsCopyEveryGlyphQuad) {
    // The factor counts the original with its copies: one for the shadow, four for the outline and
    // eight for Outline8. Three glyphs with Outline thus become 15 quads.
    struct Case {
        TextEffect effect;
        size_t factor;
    } cases[] = {
        {TextEffect::None, 1}, {TextEffect::Shadow, 2}, {TextEffect::Outline, 5}, {TextEffect::Outline8, 9}};
    for (const auto& c : cases) {
        TextVertices v;
        TextLayout::Print(u"abc", v);
        // The count is taken before the effect because ApplyEffect grows the list, and it also
        // serves as the end of the range to copy.
        size_t glyphs = v.QuadCount();
        TextLayout::ApplyEffect(c.effect, glm::vec4(0, 0, 0, 1), glm::vec2(1, 1), v, 0, glyphs);
        EXPECT_EQ(v.QuadCount(), glyphs * c.factor) << static_cast<int>(c.effect);
        // The originals stay last, on top, in their own colour.
        EXPECT_EQ(v.colors.back(), glm::vec4(1));
    }
    TextVertices shadow;
    TextLayout::Print(u"a", shadow);
    // The position is copied out first, since afterwards index 0 holds the shadow. A distance of
    // (2, 3) moves it 2 to the right and 3 down.
    glm::vec3 original = shadow.positions[0];
    TextLayout::ApplyEffect(TextEffect::Shadow, glm::vec4(0, 0, 0, 1), glm::vec2(2, 3), shadow, 0, 1);
    EXPECT_EQ(shadow.positions[0], original + glm::vec3(2, -3, 0));
    EXPECT_EQ(shadow.colors[0], glm::vec4(0, 0, 0, 1));
}

TEST_F(PrintTest, AlignmentMovesEachLineWithinTheRegion) {
    Region(100);
    // The lines are 20 and 40 wide in a region of 100. Centred, they start at (100-20)/2 = 40 and
    // (100-40)/2 = 30; aligned right, at 80 and 60.
    struct Case {
        TextAlignment align;
        float firstLeft;   // "ab" line
        float secondLeft;  // "abcd" line
    } cases[] = {{TextAlignment::Left, 0, 0},
                 {TextAlignment::Automatic, 0, 0},
                 {TextAlignment::Center, 40, 30},
                 {TextAlignment::Right, 80, 60}};
    for (const auto& c : cases) {
        TextLayout::settings.alignment = c.align;
        TextVertices v;
        TextLayout::Print(u"ab\nabcd", v);
        ASSERT_EQ(v.QuadCount(), 6u);
        EXPECT_FLOAT_EQ(v.positions[0].x, c.firstLeft) << static_cast<int>(c.align);
        // The line break draws nothing, so after the two quads of ab vertex 8 is the bottom-left
        // corner of the second line's first letter.
        EXPECT_FLOAT_EQ(v.positions[8].x, c.secondLeft) << static_cast<int>(c.align);
    }
    // Justified spreads every line but the last over the width.
    TextLayout::settings.alignment = TextAlignment::Justified;
    std::u16string wrapped;
    Region(100);
    // The first line measures 40+5+40 = 85, and another word would need 130. Justifying stretches
    // those 85 to 100, while the last line keeps its 40.
    TextLayout::WrapText(u"aaaa bbbb cccc", wrapped);
    ASSERT_EQ(wrapped, u"aaaa bbbb\ncccc");
    TextVertices v;
    TextLayout::Print(wrapped, v);
    // Eight letters precede the break, so 8*4-2 is the top-right corner of the eighth quad.
    EXPECT_FLOAT_EQ(v.positions[8 * 4 - 2].x, 100.0f);  // right edge of the last glyph of line one
    EXPECT_FLOAT_EQ(v.positions[12 * 4 - 2].x, 40.0f);
}

TEST_F(PrintTest, GradientShadesTopToBottomAndStylesShapeTheQuad) {
    TextLayout::settings.gradient = true;
    TextLayout::settings.gradientTop = glm::vec4(1, 1, 1, 1);
    TextLayout::settings.gradientBottom = glm::vec4(0, 0, 0, 1);
    TextVertices g;
    TextLayout::Print(u"a", g);
    EXPECT_EQ(g.colors[1], glm::vec4(1, 1, 1, 1));  // top-left
    EXPECT_EQ(g.colors[0], glm::vec4(0, 0, 0, 1));  // bottom-left, at the line bottom
    TextLayout::settings.gradient = false;

    TextVertices plain, bold, italic, under;
    TextLayout::Print(u"a", plain);
    TextLayout::Print(u"[b]a[/b]", bold);
    TextLayout::Print(u"[i]a[/i]", italic);
    TextLayout::Print(u"[u]a[/u]", under);
    // Both widths are taken along the top edge, from corner 1 to corner 2.
    EXPECT_GT(bold.positions[2].x - bold.positions[1].x, plain.positions[2].x - plain.positions[1].x);
    EXPECT_GT(italic.positions[1].x, italic.positions[0].x);  // top leans right
    ASSERT_EQ(under.QuadCount(), 2u);                         // the glyph and its underline
    // Vertex 4 opens the second quad, the underline. A y below -10 puts it in the lower half of
    // the 20-high line.
    EXPECT_LT(under.positions[4].y, -10.0f);
}

TEST_F(PrintTest, CharacterIndicesAndLinksCountUtf16Units) {
    std::u16string text = ToUtf16("a😀b");
    // The emoji is a surrogate pair, so the four units are one for a, two for the emoji and one
    // for b.
    EXPECT_EQ(text.size(), 4u);
    EXPECT_EQ(ToUtf8(text), "a😀b");
    // a: 0-10, the emoji: 10-30, b: 30-40.
    EXPECT_EQ(TextLayout::GetCharacterIndexAtPosition(text, {35, -10}), 3);
    // A hit on the emoji gives the index of its first unit. A point past the line's end or below
    // its 20 units of height gives -1.
    EXPECT_EQ(TextLayout::GetCharacterIndexAtPosition(text, {15, -10}), 1);
    EXPECT_EQ(TextLayout::GetCharacterIndexAtPosition(text, {45, -10}), -1);
    EXPECT_EQ(TextLayout::GetCharacterIndexAtPosition(text, {5, -25}), -1);

    std::u16string link = u"ab [url=http://a]x[/url]";
    // The x is drawn from 25 to 35, since the tag takes no room. The index still counts the tag's
    // 14 characters, so it is 3+14 = 17 and can be used on the marked-up text directly.
    int x = TextLayout::GetCharacterIndexAtPosition(link, {30, -10});
    EXPECT_EQ(link[static_cast<size_t>(x)], u'x');
    EXPECT_EQ(TextLayout::GetUrlAtCharacterIndex(link, x), u"http://a");
    EXPECT_EQ(TextLayout::GetUrlAtCharacterIndex(link, 0), u"");
    EXPECT_EQ(LinkMarkup(u"u", u"t"), u"[url=u][b][u][i]t[/i][/u][/b][/url]");
}

TEST_F(PrintTest, BitmapGlyphsKeepTheirPlaceUnderABaselineOffsetAndBadSizesFail) {
    TextVertices a, b;
    TextLayout::Print(u"a", a, 0);
    TextLayout::Print(u"a", b, 4);
    EXPECT_EQ(a.positions, b.positions);
    // Sizes below 1 are refused with an exception rather than rounded up.
    EXPECT_THROW(TextLayout::GetGlyph('a', 0, 0.5f), std::invalid_argument);
}

TEST_F(PrintTest, MissingGlyphDrawsNothingAndWarnsOncePerFontAndCharacter) {
    int warnings = 0;
    // Filtering by the font's name keeps other warnings out of the count. The é occurs twice
    // below, yet one warning is expected.
    m_host.AddLogHandler([&](const std::string& text, const std::string&, host::LogType type) {
        if (type == host::LogType::Warning && text.find("TestFont") != std::string::npos) ++warnings;
    });
    TextVertices v;
    TextLayout::Print(u"a\u00e9b\u00e9", v);
    EXPECT_EQ(v.QuadCount(), 2u);
    EXPECT_EQ(warnings, 1);
}

TEST(TextUnicode, ConvertsBetweenUtf8AndUtf16) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {{"abc", u"abc"}, {"é", u"\u00e9"}, {"你好", u"你好"}, {"😀", u"\U0001F600"}, {"", u""}};
    for (const auto& c : cases) {
        EXPECT_EQ(ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(ToUtf8(c.utf16), c.utf8);
    }
    // The byte ff cannot occur in UTF-8 and becomes U+FFFD. The literal is split because a is a
    // hex digit and would otherwise join the escape.
    EXPECT_EQ(ToUtf16("\xff"
                      "a"),
              u"\ufffda");
    // These are the first two of the three bytes of 你; each stray byte gets its own replacement
    // character.
    EXPECT_EQ(ToUtf16("\xe4\xbd"), u"\ufffd\ufffd");
    // A high surrogate without its partner becomes U+FFFD as well, written as the bytes ef bf bd,
    // and the x after it survives.
    EXPECT_EQ(ToUtf8(u"\xd800x"), "\xef\xbf\xbdx");
}

}  // namespace
}  // namespace uikit::test
