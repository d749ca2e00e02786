/*
 * Checks text labels from the string they are given to the quads a panel draws: sizing, colour
 * tags, effects, links, processing hooks, templates and script access. Most tests build a label
 * through the fixture on a bitmap test font whose known widths allow exact numbers, then process
 * or fill it and read the result back. The panel test leaves both steps to the frame. The layout
 * settings and the three processing hooks are static, so the fixture resets them to keep one test
 * from changing the next.
 */
#include <string>

#include <gtest/gtest.h>

#include "TextFixture.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/Module.h"
#include "platform/lua/State.h"
#include "platform/uikit/TextUnicode.h"
#include "platform/uikit/UIDump.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UikitBindings.h"
#include "uikit/UikitFixture.h"

namespace uikittest {
namespace {

using uikit::Overflow;
using uikit::TextLayout;
using uikit::UILabel;

class UILabelTest : public UikitFixture {
protected:
    void SetUp() override { TextLayout::Reset(); }
    void TearDown() override {
        // The hooks may hold lambdas that capture a test's locals by reference, so they must not
        // outlive that test.
        UILabel::settingsApplied = nullptr;
        UILabel::wrapperChoice = nullptr;
        UILabel::processEnd = nullptr;
        TextLayout::Reset();
    }
    // A top-left pivoted label on the bitmap test font at the world origin.
    std::shared_ptr<UILabel> Label(const std::string& text, Overflow overflow, int width = 100,
                                   int height = 100) {
        // The counter gives each label of a test its own name.
        auto label = Add<UILabel>("Label" + std::to_string(++m_count));
        label->SetBitmapFont(uikit::test::TestFont());
        label->SetFontSize(20);
        // With this pivot the text runs right and down from the object's position, which the link
        // test relies on.
        label->SetPivot(uikit::Pivot::TopLeft);
        // Without a gradient the filled vertex colours are exactly the tag's or the label's, so
        // they can be compared for equality.
        label->SetApplyGradient(false);
        label->SetOverflowMethod(static_cast<int>(overflow));
        label->SetDimensions(width, height);
        label->SetText(text);
        return label;
    }
    // The geometry of one fill of the label.
    static uikit::TextVertices Fill(UILabel& label) {
        // Starts from empty buffers, so the counts belong to this fill alone.
        uikit::TextVertices v;
        label.OnFill(v.positions, v.uvs, v.colors);
        return v;
    }
    int m_count = 0;
};

TEST_F(UILabelTest, OverflowModesSizeTheLabelOrItsText) {
    auto freely = Label("hello", Overflow::ResizeFreely);
    freely->ProcessText();
    EXPECT_EQ(freely->Width(), 50);
    EXPECT_EQ(freely->Height(), 20);

    // "hello" is 50 wide and fits in 60, but " world" does not, so the text wraps and the height
    // grows from 2 to two lines of 20.
    auto taller = Label("hello world", Overflow::ResizeHeight, 60, 2);
    taller->ProcessText();
    EXPECT_EQ(taller->Width(), 60);
    EXPECT_EQ(taller->Height(), 40);
    EXPECT_EQ(taller->processedText(), "hello\nworld");

    auto shrink = Label("hello world", Overflow::ShrinkContent, 60, 20);
    // At size 20 the text is 105 wide: ten letters of 10 and a space of 5. Size 12 would still
    // need 63, while size 11 needs 57.75 and fits in 60.
    EXPECT_EQ(shrink->finalFontSize(), 11);
    EXPECT_EQ(shrink->processedText(), "hello world");
    EXPECT_LE(shrink->printedSize().x, 60.0f);
    EXPECT_EQ(shrink->fontSize(), 20) << "shrinking prints smaller without changing the size asked for";
    EXPECT_EQ(shrink->Width(), 60);

    auto clamp = Label("hello world", Overflow::ClampContent, 60, 20);
    clamp->SetOverflowEllipsis(true);
    std::string shown = clamp->processedText();
    EXPECT_EQ(shown.find('\n'), std::string::npos);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    EXPECT_LE(clamp->printedSize().x, 60.0f);
    clamp->SetOverflowEllipsis(false);
    // The box is one line high, so the wrapped "world" has no room and is dropped.
    EXPECT_EQ(clamp->processedText(), "hello");
    EXPECT_EQ(clamp->Width(), 60);
    EXPECT_EQ(clamp->Height(), 20);
}

TEST_F(UILabelTest, FillPrintsColouredQuadsTimesTheEffectCopies) {
    // The factor is the glyph itself plus its effect copies: none, one, four or eight.
    struct Case {
        int effect;
        size_t factor;
    } cases[] = {{0, 1}, {1, 2}, {2, 5}, {3, 9}};
    for (const auto& c : cases) {
        auto label = Label("abc", Overflow::ResizeFreely);
        label->SetEffectStyle(c.effect);
        auto v = Fill(*label);
        EXPECT_EQ(v.QuadCount(), 3 * c.factor) << c.effect;
        EXPECT_EQ(label->GlyphQuadCount(), 3 * c.factor);
    }
    auto tinted = Label("[ff0000]red[-] text", Overflow::ResizeFreely);
    tinted->SetColor(glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));
    auto v = Fill(*tinted);
    // Seven quads for "red" and "text": neither the tags nor the space produce one.
    ASSERT_EQ(v.QuadCount(), 7u);
    EXPECT_EQ(v.colors[0], glm::vec4(1, 0, 0, 1));
    // A quad has four vertices, so this is the first vertex of the last letter, back in the
    // label's own colour after [-]. The tagged letters above take the tag's colour outright, not
    // multiplied by the label's.
    EXPECT_EQ(v.colors[6 * 4], glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));
    EXPECT_EQ(tinted->printedSize(), Label("red text", Overflow::ResizeFreely)->printedSize());
}

TEST_F(UILabelTest, LinksAnswerUnderTheirTextOnly) {
    auto label = Label("ab [url=http://a]x[/url] cd", Overflow::ResizeFreely);
    // The single line now covers y from 180 to 200 and the link x from 125 to 135. The probes
    // below hit the link, the "a" before it, the space under the line and the text after the link.
    label->Object()->transform().SetPosition({100, 200, 0});
    label->ProcessText();
    // "ab " is 25 wide, so "x" spans 25 to 35 from the label's left edge.
    EXPECT_EQ(label->GetUrlAtPosition({130, 190, 0}), "http://a");
    EXPECT_EQ(label->GetUrlAtPosition({105, 190, 0}), "");
    EXPECT_EQ(label->GetUrlAtPosition({130, 170, 0}), "");
    EXPECT_EQ(label->GetUrlAtPosition({150, 190, 0}), "");
}

TEST_F(UILabelTest, ProcessingSeamsRunInOrderAndTheWrapperIsAskedOnce) {
    std::vector<std::string> calls;
    int asked = 0;
    // Runs once the label's values are in the shared layout settings, so the font there must
    // already be this label's.
    UILabel::settingsApplied = [&](UILabel& l) {
        EXPECT_EQ(TextLayout::settings.bitmapFont, l.bitmapFont());
        calls.push_back("settings");
    };
    UILabel::wrapperChoice = [&](UILabel&) -> UILabel::Wrapper {
        ++asked;
        calls.push_back("choice");
        // The added "!" marks text that came through this wrapper, so the end hook can tell that
        // its output became the processed text.
        return [&](std::u16string_view text, std::u16string& out, bool, bool, bool) {
            out = std::u16string(text) + u"!";
            return true;
        };
    };
    UILabel::processEnd = [&](UILabel& l) {
        // Reading the processed text from inside the hook must return the finished result without
        // starting another pass; the call list below would show one.
        EXPECT_EQ(l.processedText(), "hello world!");
        calls.push_back("end");
    };
    // The hooks are set before the label is built, so the list also proves that the fixture's
    // setters and ProcessText together cause a single pass.
    auto label = Label("hello world", Overflow::ShrinkContent, 60, 20);
    label->ProcessText();
    EXPECT_EQ(asked, 1) << "shrinking tries many sizes with one wrapper";
    EXPECT_EQ(calls, (std::vector<std::string>{"settings", "choice", "end"}));
}

TEST_F(UILabelTest, BaselineOffsetLowersTrueTypeTextOnly) {
    auto bitmap = Label("a", Overflow::ResizeFreely);
    auto before = Fill(*bitmap).positions;
    // Bitmap text ignores the offset, so the second fill must equal the first.
    bitmap->nBaseLineOff = 4;
    EXPECT_EQ(Fill(*bitmap).positions, before);

    auto tt = Label("a", Overflow::ResizeFreely);
    // The bitmap font from the fixture is cleared first, so the label prints from the TrueType
    // font alone.
    tt->SetBitmapFont(nullptr);
    tt->SetTrueTypeFont(d.Host().GetBuiltinFont("Arial.ttf"));
    tt->ProcessText();
    auto plain = Fill(*tt).positions;
    tt->nBaseLineOff = 4;
    auto lowered = Fill(*tt).positions;
    ASSERT_EQ(plain.size(), lowered.size());
    ASSERT_FALSE(plain.empty());
    // Y grows upwards, so lowering the text by 4 subtracts 4 from every vertex.
    for (size_t i = 0; i < plain.size(); ++i) EXPECT_FLOAT_EQ(lowered[i].y, plain[i].y - 4.0f);
    EXPECT_EQ(tt->mainTexture(),
              uikit::TrueTypeFont::For(tt->trueTypeFont(), host::FontStyle::Normal)->Texture());
}

TEST_F(UILabelTest, APanelDrawsTheLabelFromItsFontTexture) {
    auto panel = Add<uikit::UIPanel>("Panel");
    // The label is a child of the panel's object, which is how the panel comes to draw it.
    auto label = Make("Text", panel->Object())->AddComponent<UILabel>();
    label->SetTrueTypeFont(d.Host().GetBuiltinFont("Arial.ttf"));
    label->SetFontSize(28);
    label->SetOverflowMethod(static_cast<int>(Overflow::ResizeFreely));
    label->SetText("Hello");
    Frame();
    EXPECT_GT(label->Width(), 28 * 2) << "processed before the fill";
    // One quad of four vertices for each of the five letters.
    EXPECT_EQ(label->Geometry().verts.size(), 5u * 4u);
    auto dump = uikit::Dump(*panel->Object());
    const auto& calls = dump["components"][0]["drawCalls"];
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["texture"], "Arial glyphs");
    EXPECT_EQ(calls[0]["vertexCount"], 20);
    // New text is processed and drawn at the next frame.
    label->SetText("Hi");
    Frame();
    EXPECT_EQ(label->Geometry().verts.size(), 2u * 4u);
}

TEST_F(UILabelTest, BadSettingsThrowAndChangeNothing) {
    auto label = Label("x", Overflow::ClampContent);
    EXPECT_THROW(label->SetFontSize(0), std::invalid_argument);
    EXPECT_THROW(label->SetFontStyle(4), std::invalid_argument);
    EXPECT_THROW(label->SetOverflowMethod(-1), std::invalid_argument);
    EXPECT_THROW(label->SetEffectStyle(9), std::invalid_argument);
    // The values set by the fixture, and the font style the label began with, survive the refused
    // calls.
    EXPECT_EQ(label->fontSize(), 20);
    EXPECT_EQ(label->fontStyle(), host::FontStyle::Normal);
    EXPECT_EQ(label->overflowMethod(), Overflow::ClampContent);
}

TEST_F(UILabelTest, TemplatesBuildLabelsWithTheirFontsAndTheDumpShowsThem) {
    // Templates give the enums as numbers and the dump shows them as names: font style 1 is Bold,
    // overflow 3 is ResizeHeight and effect 2 is Outline.
    const nlohmann::json fields = {
        {"type", "UILabel"}, {"text", "hello world"}, {"trueTypeFont", "Arial.ttf"},
        {"fontSize", 24},    {"fontStyle", 1},        {"overflowMethod", 3},
        {"effectStyle", 2},  {"spacingX", 1},         {"width", 300}};
    const nlohmann::json tree = {{"name", "Tip"}, {"components", nlohmann::json::array({fields})}};
    auto object = d.Host().InstantiateTree(tree);
    auto label = object->GetComponent<UILabel>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "hello world");
    EXPECT_EQ(label->trueTypeFont(), d.Host().GetBuiltinFont("Arial.ttf"));
    EXPECT_EQ(label->fontStyle(), host::FontStyle::Bold);
    label->ProcessText();
    auto dump = uikit::Dump(*object, {true});
    const auto& c = dump["components"][0];
    EXPECT_EQ(c["type"], "UILabel");
    EXPECT_EQ(c["text"], "hello world");
    // 300 is wide enough for the text at size 24, so no line break appears.
    EXPECT_EQ(c["processedText"], "hello world");
    EXPECT_EQ(c["overflow"], "ResizeHeight");
    EXPECT_EQ(c["font"], "Arial");
    EXPECT_EQ(c["fontSize"], 24);
    EXPECT_EQ(c["fontStyle"], "Bold");
    EXPECT_EQ(c["effect"], "Outline");
    // The template sets just spacingX, so the vertical part stays 0.
    EXPECT_EQ(c["spacing"], nlohmann::ordered_json::parse("[1, 0]"));
    EXPECT_GT(c["printedSize"][0].get<double>(), 100.0);
    EXPECT_TRUE(c.contains("glyphQuads"));

    // A clone reads back what the label wrote.
    auto clone = d.Host().Instantiate(*object);
    auto copy = clone->GetComponent<UILabel>();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->text(), "hello world");
    EXPECT_EQ(copy->trueTypeFont(), label->trueTypeFont());
    EXPECT_EQ(copy->effectStyle(), uikit::TextEffect::Outline);
    EXPECT_EQ(copy->overflowMethod(), Overflow::ResizeHeight);
}

TEST_F(UILabelTest, ScriptsSeeTheTextAsTheSameUtf8) {
    luab::State state;
    luab::RegisterHostBindings(state);
    uikit::RegisterUikitBindings(state);
    auto label = Label("", Overflow::ResizeFreely);
    // The lambda holds its own reference to the label, so scripts can ask for it as long as the
    // function exists.
    luab::Module(state, "test").Function("Label", [label] { return label; });
    state.Start();
    // Lua's decimal escapes 240 159 152 128 are the bytes F0 9F 98 80, one emoji in UTF-8.
    auto r = state.DoString(R"(
        local l = test.Label()
        l.text = "a\240\159\152\128b"
        return l.text, #l.text, l.processedText, l.printedSize.x
    )");
    ASSERT_EQ(r.size(), 4u);
    // The literal is split because "\x80b" would be read as one longer hex escape that swallows
    // the "b".
    EXPECT_EQ(r[0].AsString(),
              "a\xF0\x9F\x98\x80"
              "b");
    // Lua counts bytes: one for each letter and four for the emoji. The label's own UTF-16 text
    // has four units, as the emoji takes a surrogate pair.
    EXPECT_EQ(r[1].AsInteger(), 6);
    EXPECT_EQ(label->Text16().size(), 4u);
    EXPECT_EQ(r[2].AsString(), r[0].AsString());
    EXPECT_DOUBLE_EQ(r[3].AsNumber(), 40.0);
}

}  // namespace
}  // namespace uikittest
