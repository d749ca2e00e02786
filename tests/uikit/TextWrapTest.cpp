#include <string>

#include <gtest/gtest.h>

#include "TextFixture.h"
#include "platform/uikit/TextUnicode.h"

namespace uikit::test {
namespace {

using WrapTest = TextEngineTest;

// WrapText's result says whether the whole text fitted; it is passed on only when the caller gives
// a pointer.
std::string Wrap(const std::string& text, bool ellipsis = false, bool* fits = nullptr,
                 const WrapOptions& options = {}) {
    std::u16string out;
    bool all = TextLayout::WrapText(ToUtf16(text), out, false, false, ellipsis, options);
    if (fits) *fits = all;
    return ToUtf8(out);
}

TEST_F(WrapTest, BreaksWesternTextAtSpacesAndEasternTextAnywhere) {
    // For example, hello and its space take 55 of 60 and w would make 65, so the line breaks at
    // the space, which disappears. In the third row ab, the space and 你 come to exactly 45 and
    // stay together; ForceEastern instead moves 你好 down whole.
    struct Case {
        const char* text;
        float width;
        bool forceEastern;
        const char* expected;
    } cases[] = {
        {"hello world", 60, false, "hello\nworld"},
        {"你好世界", 45, false, "你好\n世界"},
        {"ab 你好", 45, false, "ab 你\n好"},
        {"ab 你好", 45, true, "ab\n你好"},
        {"hello world", 200, false, "hello world"},
        {"one two three", 75, false, "one two\nthree"},
        // A word longer than the line breaks inside itself rather than loop.
        {"abcdefgh", 45, false, "abcd\nefgh"},
        {"line\nbreak", 200, false, "line\nbreak"},
        // Tags take no room and travel with their text.
        {"[ff0000]hello[-] world", 60, false, "[ff0000]hello[-]\nworld"},
    };
    for (const auto& c : cases) {
        // The switch is shared by all text, so each row sets it rather than inheriting the
        // previous row's value.
        TextLayout::ForceEastern = c.forceEastern;
        Region(c.width);
        EXPECT_EQ(Wrap(c.text), c.expected) << c.text << " at " << c.width;
    }
}

TEST_F(WrapTest, LineLimitStopsTheTextAndTheEllipsisFitsTheLastLine) {
    Region(60, 20);  // one line of the test font
    // Starting from true, the flag can turn false only through the call.
    bool fits = true;
    EXPECT_EQ(Wrap("hello world", false, &fits), "hello");
    EXPECT_FALSE(fits);
    std::string clamped = Wrap("hello world", true, &fits);
    // The three dots need 30 of the 60, which leaves room for three letters.
    EXPECT_EQ(clamped, "hel...");
    EXPECT_LE(TextLayout::CalculatePrintedSize(ToUtf16(clamped)).x, 60.0f);

    // Tags at the cut go whole or stay whole.
    EXPECT_EQ(Wrap("[ff0000]hel[-]lo world", true), "[ff0000]hel[-]...");

    Region(200, 1000);
    // With 1000 of height it is the line limit that stops the text here; a limit of 0 means none.
    TextLayout::settings.maxLines = 1;
    EXPECT_EQ(Wrap("a\nb", false, &fits), "a");
    EXPECT_FALSE(fits);
    TextLayout::settings.maxLines = 0;
    EXPECT_EQ(Wrap("a\nb", false, &fits), "a\nb");
    EXPECT_TRUE(fits);
    Region(200, 10);  // less than one line
    EXPECT_EQ(Wrap("abc", false, &fits), "");
    EXPECT_FALSE(fits);
}

TEST_F(WrapTest, WrapLineColorsReopensTheOpenColourOnEveryNewLine) {
    Region(60);
    std::u16string out;
    // The fourth argument asks for this. Each line then carries its own colour tag, so the tag
    // stands again after the break.
    TextLayout::WrapText(u"[ff0000]hello world[-]", out, false, true, false);
    EXPECT_EQ(ToUtf8(out), "[ff0000]hello\n[ff0000]world[-]");
}

TEST_F(WrapTest, AlwaysEasternOptionBreaksWesternTextBeforeAnyCharacter) {
    Region(60);
    WrapOptions options;
    options.alwaysEastern = true;
    // The break falls right before the w that does not fit, so the space stays at the end of the
    // first line instead of being dropped.
    EXPECT_EQ(Wrap("hello world", false, nullptr, options), "hello \nworld");
    // The option wins over the switch that keeps the western rule.
    TextLayout::ForceEastern = true;
    Region(45);
    EXPECT_EQ(Wrap("ab 你好", false, nullptr, options), "ab 你\n好");
}

TEST_F(WrapTest, WidthHookRunsAfterEachCharacterAndItsWidthCanForceTheBreak) {
    Region(45);
    std::vector<size_t> seen;
    WrapOptions options;
    // Returning 0 leaves the decision to the wrapper; returning the limit marks the line as full,
    // and the break goes before the probed character. 好 therefore opens line two, where 好世 takes
    // 40 and 界 would need 60.
    options.widthHook = [&](const WrapProbe& probe) {
        seen.push_back(probe.offset);
        // Keep "好" with what follows it: pretend it ends the line.
        return probe.text[probe.offset] == u'好' ? probe.limit : 0.0f;
    };
    EXPECT_EQ(Wrap("你好世界", false, nullptr, options), "你\n好世\n界");
    // Four probes for four characters: one that is moved to the next line is not probed again.
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen.front(), 0u);

    // The hook sees the line width with the character already added.
    std::vector<float> widths;
    options.widthHook = [&](const WrapProbe& probe) {
        widths.push_back(probe.lineWidth);
        EXPECT_FLOAT_EQ(probe.charWidth, 10.0f);
        return 0.0f;
    };
    Region(1000);
    Wrap("abc", false, nullptr, options);
    EXPECT_EQ(widths, (std::vector<float>{10, 20, 30}));
}

TEST_F(WrapTest, PrintedSizeUsesLineHeightSpacingAndScriptScale) {
    // Horizontal spacing goes between characters, so hello with 2 gives 50+4*2 = 58. Vertical
    // spacing counts for the last line too: 2*(20+4) = 48. A subscript narrows to three quarters,
    // but the line keeps its height.
    struct Case {
        const char* text;
        int spacingX, spacingY;
        float width, height;
    } cases[] = {
        {"hello", 0, 0, 50, 20}, {"hello\nworld", 0, 0, 50, 40},  {"hello", 2, 0, 58, 20},
        {"a\nb", 0, 4, 10, 48},  {"[sub]ab[/sub]", 0, 0, 15, 20}, {"[ff0000]ab[-]", 0, 0, 20, 20},
        {"", 0, 0, 0, 0},
    };
    Region(1000);
    for (const auto& c : cases) {
        TextLayout::settings.spacingX = c.spacingX;
        TextLayout::settings.spacingY = c.spacingY;
        glm::vec2 size = TextLayout::CalculatePrintedSize(ToUtf16(c.text));
        EXPECT_FLOAT_EQ(size.x, c.width) << c.text;
        EXPECT_FLOAT_EQ(size.y, c.height) << c.text;
    }
    TextLayout::settings.spacingX = TextLayout::settings.spacingY = 0;
    // The walk breaks before the character that does not fit, words or not.
    Region(60);
    // The first line keeps its space, 50+5 = 55, and is the wider one; world takes 50 on the
    // second.
    EXPECT_EQ(TextLayout::CalculatePrintedSize(u"hello world"), glm::vec2(55, 40));
}

TEST_F(WrapTest, LargestFittingSizeShrinksToWholeSizes) {
    Region(60, 20);
    // At size 20 the text is 105 wide. Size 12 gives 63, over the 60, and size 11 gives 57.75. The
    // second argument is the upper bound, which hi keeps.
    EXPECT_EQ(TextLayout::LargestFittingSize(u"hello world", 20), 11);
    EXPECT_EQ(TextLayout::LargestFittingSize(u"hi", 20), 20);
}

TEST_F(WrapTest, KerningAndSymbolsCountInTheWidth) {
    Region(1000);
    // Two advances make 20 and the kerning of this pair takes off 2.
    EXPECT_FLOAT_EQ(TextLayout::CalculatePrintedSize(u"AV").x, 18.0f);
    // The symbol :) replaces its two characters and is 24 wide. With symbols off they count as two
    // plain characters of 10.
    EXPECT_FLOAT_EQ(TextLayout::CalculatePrintedSize(u"a:)").x, 34.0f);
    TextLayout::settings.symbolStyle = SymbolStyle::None;
    EXPECT_FLOAT_EQ(TextLayout::CalculatePrintedSize(u"a:)").x, 30.0f);
}

}  // namespace
}  // namespace uikit::test
