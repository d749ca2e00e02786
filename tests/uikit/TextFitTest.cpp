// The text engine's additions: the punctuation-aware wrapper, the ellipsis
// and area cuts, and the label's reranging and language-chosen wrapper.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "TextFixture.h"
#include "platform/uikit/TextUnicode.h"
#include "platform/uikit/UIDump.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIPanel.h"
#include "uikit/UikitFixture.h"

namespace uikit::test {
namespace {

// The bitmap test font with the CJK marks it lacks, each as wide as a CJK
// character (20).
std::shared_ptr<UIFont> PunctuationFont() {
    // The font is built on the first call and shared by later ones. If the asset cannot be opened,
    // ReadFile returns an empty string and the JSON parse throws here rather than in a test's
    // expectation.
    static auto font = [] {
        auto json = nlohmann::json::parse(
            ReadFile(std::string(LUMARA_SOURCE_DIR) + "/tests/uikit/data/TestFont.asset"));
        // The ids are 、 。 「 and 」. The advance is what line breaking measures; all four name the
        // same atlas corner, which is enough for tests that compare breaks and widths rather than
        // texels.
        for (int id : {0x3001, 0x3002, 0x300C, 0x300D})
            json["glyphs"].push_back({{"id", id},
                                      {"x", 0},
                                      {"y", 0},
                                      {"width", 20},
                                      {"height", 20},
                                      {"offsetX", 0},
                                      {"offsetY", 0},
                                      {"advance", 20}});
        return UIFont::Parse("PunctuationFont", json.dump());
    }();
    return font;
}

class TextFitTest : public TextEngineTest {
protected:
    // The base SetUp resets the engine and installs TestFont, so it has to run first; called last,
    // it would put back the font without the marks.
    void SetUp() override {
        TextEngineTest::SetUp();
        TextLayout::settings.bitmapFont = PunctuationFont();
    }
};

// Leaves the wrapper's other parameters at their defaults and drops its result flag, so a test
// that needs either calls TextLayout directly. The result comes back as UTF-8, to compare with
// plain literals.
std::string Fit(const std::string& text) {
    std::u16string out;
    TextLayout::FitPunctuationWrapText(ToUtf16(text), out);
    return ToUtf8(out);
}

std::string Plain(const std::string& text) {
    std::u16string out;
    TextLayout::WrapText(ToUtf16(text), out);
    return ToUtf8(out);
}

// The text measures 20+20+5+20+20 = 85 against a region of 65. With the switch on, 世界 moves down
// as one word; with it off, 你好, the space and 世 come to exactly 65 and still fit, so the break
// falls inside the word.
TEST_F(TextFitTest, ForceEasternKeepsCJKWordsWholeBetweenSpaces) {
    Region(65);
    TextLayout::ForceEastern = true;
    EXPECT_EQ(Plain("你好 世界"), "你好\n世界");
    TextLayout::ForceEastern = false;
    EXPECT_EQ(Plain("你好 世界"), "你好 世\n界");
}

TEST_F(TextFitTest, ACharacterMovesDownWithTheMarksThatWouldStartTheNextLine) {
    // Both wrappers run on the same text and width: fit is what the punctuation-aware one must
    // give, plain what the ordinary one gives. In the first row 你好世 fills the 60 and 。 would make
    // 80, so plain starts a line with the mark while fit sends 世 down with it. In the third, 你好世」
    // takes 80 of 90 and 。 would need 100.
    struct Case {
        const char* text;
        float width;
        const char* fit;
        const char* plain;
    } cases[] = {
        // One mark that would not fit takes the character before it along.
        {"你好世。", 60, "你好\n世。", "你好世\n。"},
        // A colour tag between them: the character stays, the tag applies once.
        {"你好世[ff0000]。", 60, "你好世[ff0000]\n。", "你好世[ff0000]\n。"},
        // Room for one more character but not two: two marks move it too.
        {"你好世」。", 90, "你好\n世」。", "你好世」\n。"},
        // Marks that fit change nothing.
        {"你好。", 60, "你好。", "你好。"},
        // Unclosed markup is plain text, as the toolkit lays it out.
        {"[ff00你好", 60, "[ff00\n你好", "[ff00\n你好"},
    };
    // Running the table under both settings proves that the switch does not reach Fit.
    for (bool force : {false, true}) {
        TextLayout::ForceEastern = force;  // no effect on the punctuation-aware wrapper
        for (const auto& c : cases) {
            Region(c.width);
            EXPECT_EQ(Fit(c.text), c.fit) << c.text << " force " << force;
            // Plain does obey the switch, and the expected column holds its result with the switch
            // off. The loop's value is put back afterwards because the next row's Fit must run
            // under it.
            TextLayout::ForceEastern = false;
            EXPECT_EQ(Plain(c.text), c.plain) << c.text;
            TextLayout::ForceEastern = force;
        }
    }
    Region(60);
    // Equal first and last positions mean that the tag occurs once, so moving text down did not
    // copy it. That it occurs at all is checked by the second row of the table.
    EXPECT_EQ(std::string(Fit("你好世[ff0000]。")).find("[ff0000]"),
              std::string(Fit("你好世[ff0000]。")).rfind("[ff0000]"));
}

// Random texts without a single mark must come out alike from both wrappers, in text and in result
// flag. The pieces mix one- and two-letter words, spaces, CJK characters and line breaks, so both
// breaking rules are exercised.
TEST_F(TextFitTest, WithoutPunctuationBothWrappersAgree) {
    const std::vector<std::string> pieces = {"a", "b", "xy", " ", "你", "好", "世", "界", "\n"};
    // The fixed seed repeats the same texts on each run of a build, so a failure can be
    // reproduced.
    std::mt19937 random(39);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int length = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i) text += pieces[random() % pieces.size()];
        // Widths run from 20 to 139, so the widest character still fits on a line; heights run
        // from 20 to 120 in steps of 20, which is one to six lines of the font.
        Region(static_cast<float>(20 + random() % 120), static_cast<float>(20 * (1 + random() % 6)));
        // The plain wrapper would keep CJK words whole with the switch on, and the two would then
        // differ even without punctuation.
        TextLayout::ForceEastern = false;
        std::u16string fit, plain;
        // Even rounds turn the ellipsis on and odd rounds leave it off, with the same flags for
        // both calls.
        const bool fitAll =
            TextLayout::FitPunctuationWrapText(ToUtf16(text), fit, false, false, round % 2 == 0);
        const bool plainAll = TextLayout::WrapText(ToUtf16(text), plain, false, false, round % 2 == 0);
        EXPECT_EQ(fit, plain) << text;
        EXPECT_EQ(fitAll, plainAll) << text;
    }
}

TEST_F(TextFitTest, PunctuationIsTheSevenUnicodeCategories) {
    // These cover connector (_), dash (-), open and close brackets, initial and final quotes («
    // »), and other marks such as 。 and 、. The corner bracket 」 counts as a closing one.
    for (char32_t cp : {U'_', U'-', U'(', U')', U'«', U'»', U'.', U'。', U'」', U'、'})
        EXPECT_TRUE(TextLayout::IsPunctuation(cp)) << static_cast<int>(cp);
    // + and $ belong to Unicode's symbol categories, not to punctuation, so they must be refused
    // along with letters, digits and the space.
    for (char32_t cp : {U'a', U'你', U' ', U'+', U'$', U'1'})
        EXPECT_FALSE(TextLayout::IsPunctuation(cp)) << static_cast<int>(cp);
}

TEST_F(TextFitTest, TheEllipsisCutsTheLastFittingLineAndLeavesFittingTextAlone) {
    // Ten letters fill a line of 100 and a height of 40 holds two lines. On the second, three dots
    // take 30 and leave room for seven letters, k to q, so 17 letters stay. No line break is
    // inserted, and passing '#' still yields full stops. In the last row cdef and the dots need
    // 70, so no letter is lost.
    struct Case {
        const char* text;
        float width, height;
        char16_t dot;
        const char* expected;
    } cases[] = {
        {"", 100, 40, u'.', ""},
        {"abc", 100, 40, u'.', "abc"},
        {"ab", 15, 20, u'.', "ab"},  // no cut before index 2
        // Line two is the last: the cut leaves room for three dots (30).
        {"abcdefghijklmnopqrstuvwxyz", 100, 40, u'.', "abcdefghijklmnopq..."},
        {"abcdefghijklmnopqrstuvwxyz", 100, 40, u'#', "abcdefghijklmnopq..."},
        // A line break on the last fitting line cuts there.
        {"ab\ncdef\ngh", 100, 40, u'.', "ab\ncdef..."},
    };
    for (const auto& c : cases) {
        Region(c.width, c.height);
        EXPECT_EQ(ToUtf8(TextLayout::CalculateEllipsText(ToUtf16(c.text), c.dot)), c.expected) << c.text;
    }
}

TEST_F(TextFitTest, TheAreaTextEndsWhereTheRegionIsFull) {
    // endPos counts the UTF-16 units kept, line breaks within the text included. In the last row
    // ab, the break and cdef make 7, and the break that would open a third line is left out.
    struct Case {
        const char* text;
        float width, height;
        const char* expected;
        int endPos;
    } cases[] = {
        {"你好😀", 100, 40, "你好😀", 4},  // UTF-16 units: the emoji counts two
        {"abcdefghijklmnop", 100, 20, "abcdefghij", 10},
        {"ab\ncdef\ngh", 100, 40, "ab\ncdef", 7},
    };
    for (const auto& c : cases) {
        Region(c.width, c.height);
        // No row expects -1, so a call that left endPos unwritten would fail.
        int endPos = -1;
        EXPECT_EQ(ToUtf8(TextLayout::CalculateAreaText(ToUtf16(c.text), endPos)), c.expected) << c.text;
        EXPECT_EQ(endPos, c.endPos) << c.text;
    }
}

// The raw strings carry the J delimiter because the symbol's sequence ends in a bracket followed
// by a quote, which would close an undelimited raw string.
TEST_F(TextFitTest, TheTallestGlyphTopRoundsHalfToEvenAndLeavesSymbolsOut) {
    // Drawn at half size: tops of -2.5, -0.5 and -3.5; the symbol's top is 0.
    TextLayout::settings.bitmapFont = UIFont::Parse(
        "Tops", R"J({"size":20,"lineHeight":20,"atlasWidth":64,"atlasHeight":64,"glyphs":[)J"
                R"J({"id":97,"x":0,"y":0,"width":10,"height":10,"offsetY":5,"advance":10},)J"
                R"J({"id":99,"x":0,"y":0,"width":10,"height":10,"offsetY":1,"advance":10},)J"
                R"J({"id":100,"x":0,"y":0,"width":10,"height":10,"offsetY":7,"advance":10}],)J"
                R"J("symbols":[{"sequence":":)","x":20,"y":0,"width":10,"height":20,"advance":10}]})J");
    // Half the native size puts the glyph tops on .5, where the rounding rules part: rounding away
    // from zero would turn -2.5 into -3, while half-to-even gives -2.
    TextLayout::settings.fontSize = 10;
    // The highest top wins before rounding: da compares -3.5 with -2.5 and gives -2. A symbol's
    // top of 0 would win in a:) if it counted, and a text of symbols alone gives 0 like an empty
    // one.
    struct Case {
        const char16_t* text;
        int top;
    } cases[] = {
        {u"", 0}, {u"a", -2}, {u"c", 0}, {u"d", -4}, {u"da", -2}, {u"a:)", -2}, {u":)", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextLayout::CalculateMaxCharacterSize(c.text), c.top) << ToUtf8(c.text);
}

class LabelFitTest : public uikittest::UikitFixture {
protected:
    // currentLanguage is shared by all labels, and a test sets it to a lambda that refers to its
    // own local variable. Left in place, it would be called after that variable is gone.
    void TearDown() override { UILabel::currentLanguage = nullptr; }
    // Size 20 is the font's native size, so widths here add up as in the TextLayout tests. The
    // helper does not process the text; a test that reads processedText() calls ProcessText first.
    std::shared_ptr<UILabel> Label(const std::string& text, Overflow overflow, int width, int height = 200) {
        auto label = Add<UILabel>("Label");
        label->SetBitmapFont(PunctuationFont());
        label->SetFontSize(20);
        label->SetOverflowMethod(static_cast<int>(overflow));
        label->SetDimensions(width, height);
        label->SetText(text);
        return label;
    }
};

TEST_F(LabelFitTest, TheLanguageChoosesThePunctuationAwareWrapper) {
    auto label = Label("你好世。", Overflow::ClampContent, 60);
    int language = 10;
    // The lambda captures by reference, so assigning to language changes what the next ProcessText
    // sees.
    UILabel::currentLanguage = [&] { return language; };
    label->fitPunctuation = true;
    // 10 comes last to show that the choice is made anew on each ProcessText and does not stick
    // after 40 and 41.
    for (int id : {40, 41, 10}) {
        language = id;
        label->ProcessText();
        EXPECT_EQ(label->processedText(), id == 10 ? "你好世\n。" : "你好\n世。") << id;
    }
    // With the flag off, ProcessText uses the plain wrapper even for language 40, while
    // GetFitPunctuationText still returns the punctuation-aware text when asked directly.
    label->fitPunctuation = false;
    language = 40;
    EXPECT_EQ(label->GetFitPunctuationText(), "你好\n世。");
    label->ProcessText();
    EXPECT_EQ(label->processedText(), "你好世\n。");
}

TEST_F(LabelFitTest, RerangeClampsAWideResizingLabelAndAlwaysTells) {
    auto label = Label(std::string(30, 'a'), Overflow::ResizeFreely, 10);
    label->ProcessText();
    // ResizeFreely replaced the width of 10 with that of the text, 30 letters of 10 each. The
    // rerange below depends on this being over maxWidth.
    ASSERT_EQ(label->Width(), 300);
    int reranged = 0;
    label->onRerange = [&] { ++reranged; };
    label->maxWidth = 200;
    label->Rerange();
    EXPECT_TRUE(label->isClampContent());
    EXPECT_TRUE(label->overflowEllipsis());
    EXPECT_EQ(label->Width(), 200);
    EXPECT_EQ(reranged, 1);

    // 15 letters make 150, under the limit of 200, so mode and width stay as they are. The notice
    // still comes, and the shared counter reaches 2, one from each label.
    auto narrow = Label(std::string(15, 'a'), Overflow::ResizeFreely, 10);
    narrow->ProcessText();
    narrow->maxWidth = 200;
    narrow->onRerange = [&] { ++reranged; };
    narrow->Rerange();
    EXPECT_EQ(narrow->overflowMethod(), Overflow::ResizeFreely);
    EXPECT_EQ(narrow->Width(), 150);
    EXPECT_EQ(reranged, 2);

    std::vector<std::string> journal;
    // With needRerange set, ProcessText reranges by itself, and the journal fixes the order: the
    // rerange notice precedes the end notice.
    narrow->needRerange = true;
    narrow->onRerange = [&] { journal.push_back("rerange"); };
    narrow->onProcessEnd = [&] { journal.push_back("end"); };
    narrow->ProcessText();
    EXPECT_EQ(journal, (std::vector<std::string>{"rerange", "end"}));
}

// The vertices' heights of a label's fill.
std::vector<float> Heights(UILabel& label) {
    std::vector<glm::vec3> verts;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec4> cols;
    // Heights keep the order in which OnFill writes the vertices, so two labels with the same text
    // can be compared index by index.
    label.OnFill(verts, uvs, cols);
    std::vector<float> out;
    for (const auto& v : verts) out.push_back(v.y);
    return out;
}

TEST_F(LabelFitTest, AnEffectsLabelLiftsItsTallestGlyphToTheLineTop) {
    auto font = d.Host().GetBuiltinFont("Arial.ttf");
    // Tag, font and size are set before ProcessText, since the label's baseline offset depends on
    // them.
    auto make = [&](const std::string& name, const std::string& tag, const std::string& text) {
        auto label = Add<UILabel>(name);
        label->Object()->SetTag(tag);
        label->SetTrueTypeFont(font);
        label->SetFontSize(28);
        label->SetOverflowMethod(static_cast<int>(Overflow::ResizeFreely));
        label->SetText(text);
        label->ProcessText();
        return label;
    };
    auto plain = make("Plain", "Untagged", "Ab");
    auto effects = make("Effects", "Effects", "Ab");
    EXPECT_EQ(plain->nBaseLineOff, 0);
    // CalculateMaxCharacterSize measures with the shared TextLayout settings, so this label's font
    // and size must be loaded before the expected value is taken.
    effects->LoadTextSettings();
    const int expected = TextLayout::CalculateMaxCharacterSize(u"Ab");
    EXPECT_EQ(effects->nBaseLineOff, expected);
    EXPECT_NE(expected, 0);  // the font's glyphs do not reach the line top
    const auto lifted = Heights(*effects), before = Heights(*plain);
    ASSERT_EQ(lifted.size(), before.size());
    // The offset is subtracted from y, so a negative one lifts: with -3 each vertex would sit 3
    // higher than in the untagged label.
    for (size_t i = 0; i < lifted.size(); ++i)
        EXPECT_FLOAT_EQ(lifted[i], before[i] - static_cast<float>(expected)) << i;
    EXPECT_EQ(make("Empty", "Effects", "")->nBaseLineOff, 0);

    // Bitmap glyphs keep their place.
    auto bitmap = Label("Ab", Overflow::ResizeFreely, 10);
    // The reference fill is taken before the tag and a made-up offset of 7 are set, so equality
    // shows that neither moves a bitmap glyph.
    auto reference = Heights(*bitmap);
    bitmap->Object()->SetTag("Effects");
    bitmap->nBaseLineOff = 7;
    EXPECT_EQ(Heights(*bitmap), reference);
}

TEST_F(LabelFitTest, TheDumpShowsAnEffectsLabelsGlyphsLowerByItsOffset) {
    auto panel = Add<UIPanel>("Panel");
    // The order of creation decides the dump's order: children[0] is the untagged label and
    // children[1] the Effects one.
    for (const char* tag : {"Untagged", "Effects"}) {
        auto label = Add<UILabel>(tag, panel->Object());
        label->Object()->SetTag(tag);
        label->SetTrueTypeFont(d.Host().GetBuiltinFont("Arial.ttf"));
        label->SetFontSize(28);
        label->SetOverflowMethod(static_cast<int>(Overflow::ResizeFreely));
        label->SetText("Ab");
    }
    // Nothing here calls ProcessText; the frame does the labels' work before the dump reads them.
    d.PumpFrames(1);
    const auto dump = uikit::Dump(*panel->Object(), {.vertices = true});
    const auto& plain = dump["children"][0]["components"][0];
    const auto& effects = dump["children"][1]["components"][0];
    ASSERT_EQ(plain["type"], "UILabel");
    ASSERT_EQ(effects["type"], "UILabel");
    EXPECT_EQ(plain["nBaseLineOff"], 0);
    const int offset = effects["nBaseLineOff"];
    EXPECT_NE(offset, 0);
    ASSERT_EQ(plain["vertices"].size(), effects["vertices"].size());
    // Without this check two empty vertex lists would pass the loop below unseen.
    ASSERT_FALSE(plain["vertices"].empty());
    for (size_t i = 0; i < plain["vertices"].size(); ++i) {
        EXPECT_EQ(effects["vertices"][i][0], plain["vertices"][i][0]) << i;
        // x must match exactly, but y goes through a subtraction of dumped numbers and gets a
        // small tolerance.
        EXPECT_NEAR(effects["vertices"][i][1].get<double>(), plain["vertices"][i][1].get<double>() - offset,
                    1e-3)
            << i;
    }
}

}  // namespace
}  // namespace uikit::test
