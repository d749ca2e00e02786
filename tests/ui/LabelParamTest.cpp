// Label parameters read from real parameter tables in packed bundles: the
// colour and vector texts, one language's table, the library's one load and
// its failures, and the order of a paste.
#include <gtest/gtest.h>

#include "LabelParamFixture.h"
#include "ui/UILabelParamLanguageConfig.h"

namespace uitest {
namespace {

using FrameWork::UILabelParamLanguageConfig;
using FrameWork::UILabelParamLibrary;

// Eight characters give red, green, blue and alpha, two each, divided by 255.
TEST(LabelParamTextTest, ColourTextsReadHexadecimalPairs) {
    struct Case {
        const char* text;
        glm::vec4 colour;
    };
    // "80" is 8 * 16 + 0 = 128. "ZZ" is 15 * 16 + 15 = 255, the same as "FF", while "0Z" is 0 * 16
    // + 15 = 15. Bad characters therefore change the colour without raising an error.
    const std::vector<Case> cases = {
        {"FF000080", {1.0f, 0.0f, 0.0f, 128.0f / 255.0f}},
        {"ZZ000080", {1.0f, 0.0f, 0.0f, 128.0f / 255.0f}},  // each non-hex character counts as 15
        {"00ff00FFxyz", {0.0f, 1.0f, 0.0f, 1.0f}},          // after the eighth: ignored
        {"0Z000000", {15.0f / 255.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const glm::vec4 got = UILabelParamLanguageConfig::ParseColor(c.text);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(got[i], c.colour[i]);
    }
    // Length is the one thing that is enforced: seven characters throw instead of being padded.
    EXPECT_THROW(UILabelParamLanguageConfig::ParseColor("FF00008"), std::invalid_argument);
    EXPECT_THROW(UILabelParamLanguageConfig::ParseColor(""), std::invalid_argument);
}

// Brackets, even doubled, and spaces around the numbers are dropped, and a third number is
// ignored. Failure is all or nothing: "(1,)" and "(1x,2)" give zero for both parts, not the half
// that could be read. Unlike a colour, a bad vector doesn't throw.
TEST(LabelParamTextTest, VectorTextsGiveTwoNumbersOrZero) {
    struct Case {
        const char* text;
        glm::vec2 vector;
    };
    const std::vector<Case> cases = {
        {"(2,-1)", {2.0f, -1.0f}}, {"((3.5,4))", {3.5f, 4.0f}}, {"(5)", {0.0f, 0.0f}},
        {"(a,b)", {0.0f, 0.0f}},   {"(1,2,3)", {1.0f, 2.0f}},   {"( 1.5 , -2 )", {1.5f, -2.0f}},
        {"(1,)", {0.0f, 0.0f}},    {"", {0.0f, 0.0f}},          {"(1x,2)", {0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UILabelParamLanguageConfig::ParseVector2(c.text), c.vector);
    }
}

class LabelParamTableTest : public LabelParamFixture {};

// Both files hold Title, Body and a second Title that differs in its size, 44 instead of 30. Two
// map entries and a size of 44 show that the later row replaced the earlier one.
TEST_F(LabelParamTableTest, ALanguageTableLoadsInEitherFormAndTheLaterRowOfANameWins) {
    ParamRow first{.name = "Title",
                   .fontSize = 30,
                   .fontStyle = 1,
                   .gradient = true,
                   .top = "FF000080",
                   .bottom = "00FF00FF",
                   .effect = 2,
                   .effectColor = "0000FFFF",
                   .distance = "(2,-1)",
                   .spacingX = 3,
                   .spacingY = 4,
                   .color = "10203040"};
    ParamRow again = first;
    again.fontSize = 44;
    const std::vector<ParamRow> rows = {first, {.name = "Body"}, again};
    // Numbering gives the CSV rows the keys 1, 2 and 3. Keyed by name, the second Title would be
    // dropped by the reader and the size would stay 30. The binary form gets no such column.
    StartTables({{"uilabelparam/uilabelparam-0.csv", ParamCsv(rows, kParamTypes, kParamNames, true)},
                 {"uilabelparam/uilabelparam-0.bytes", ParamBytes(rows)}});
    EXPECT_EQ(UILabelParamLibrary::TableName(0), "uilabelparam-0");
    // The number is appended as it is, with no range check, so a negative one yields a double
    // hyphen.
    EXPECT_EQ(UILabelParamLibrary::TableName(-1), "uilabelparam--1");
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "bytes" : "csv");
        config->useBinary = binary;
        const std::string path = std::string("uilabelparam/uilabelparam-0") + (binary ? ".bytes" : ".csv");
        // Taken before the load, so that the check below sees exactly one read of the chosen form.
        const size_t reads = Reads(path);
        UILabelParamLanguageConfig language(0);
        language.Load("uilabelparam-0");
        EXPECT_EQ(Reads(path), reads + 1);
        ASSERT_EQ(language.mParamMap.size(), 2u);
        EXPECT_TRUE(language.mLabelParam.empty());
        const auto title = language.GetParam("Title");
        ASSERT_TRUE(title);
        EXPECT_EQ(title->mName, "Title");
        // From here the values are those of the row after conversion: style 1 became Bold, effect
        // 2 became Outline, and the distance text became a vector.
        EXPECT_EQ(title->mFontSize, 44);
        EXPECT_EQ(title->mFontStyle, host::FontStyle::Bold);
        EXPECT_TRUE(title->mApplyGradient);
        EXPECT_FLOAT_EQ(title->mGradientTop.a, 128.0f / 255.0f);
        EXPECT_EQ(title->mGradientBottom, glm::vec4(0, 1, 0, 1));
        EXPECT_EQ(title->mEffectStyle, uikit::TextEffect::Outline);
        EXPECT_EQ(title->mEffectColor, glm::vec4(0, 0, 1, 1));
        EXPECT_EQ(title->mEffectDistance, glm::vec2(2, -1));
        EXPECT_EQ(title->mSpacingX, 3);
        EXPECT_EQ(title->mSpacingY, 4);
        // No column feeds this field, so it keeps its default.
        EXPECT_FALSE(title->mUseFloatSpacing);
        // The first pair of "10203040" is hexadecimal 10, which is 16.
        EXPECT_FLOAT_EQ(title->mColor.r, 16.0f / 255.0f);
        EXPECT_EQ(language.GetParam("Missing"), nullptr);
    }
    // The asset went back to the facade after each read: nothing of the
    // table's bundle is held once the frame's unloads ran.
    Frame();
    for (const auto& bundle : res->LoadAssetBundles())
        EXPECT_EQ(bundle.find("uilabelparam"), std::string::npos);
}

TEST_F(LabelParamTableTest, AMissingColumnOrAnotherTypeFailsNamingTableAndColumn) {
    std::string wrongType = kParamTypes;
    // The first "INT" in the list belongs to the second column, FontSize. The row still holds a
    // number there, so the declared type alone causes the failure.
    wrongType.replace(wrongType.find("INT"), 3, "STRING");  // FontSize declared STRING
    std::string noSpacing = kParamNames;
    noSpacing.replace(noSpacing.find("SpacingY"), 8, "Other");
    struct Case {
        const char* table;
        std::string text;
        std::string fragment;
    };
    // Each case breaks one thing: a type, a column name, a colour of six digits, and a quote that
    // isn't closed. In the last the text fails as a whole, so no column can be named and the table
    // name is looked for instead.
    const std::vector<Case> cases = {
        {"uilabelparam-3", ParamCsv({{.name = "A"}}, wrongType), "'FontSize'"},
        {"uilabelparam-4", ParamCsv({{.name = "A"}}, kParamTypes, noSpacing), "'SpacingY'"},
        {"uilabelparam-5", ParamCsv({{.name = "A", .color = "FFFFFF"}}), "'FontColor'"},
        {"uilabelparam-6", "STRING,INT\nName,FontSize\nA,\"unclosed\n", "uilabelparam-6"},
    };
    Files files;
    for (const auto& c : cases) files.push_back({std::string("uilabelparam/") + c.table + ".csv", c.text});
    StartTables(files);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // The language number stays 3 for all tables: Load goes by the table name it is given.
        UILabelParamLanguageConfig language(3);
        try {
            language.Load(c.table);
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.table), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
    // A table that isn't in the package raises the same kind of error, so callers need one handler
    // for both.
    UILabelParamLanguageConfig missing(7);
    EXPECT_THROW(missing.Load("uilabelparam-7"), std::runtime_error);
}

// Makes the two inherited members public, because ExpectFailedLoad is a free function and reads
// them from outside the class.
class LabelParamLibraryTest : public LabelParamFixture {
public:
    using LabelParamFixture::Host;
    using LabelParamFixture::logs;
};

// Follows the library through its life: nothing is read until the first Instance() call, which
// loads table 0 and then the table of the current language. Table 2 exists but stays unread while
// English is current.
TEST_F(LabelParamLibraryTest, LoadsTheCommonAndTheCurrentLanguageOnceAtFirstUse) {
    StartTables({{"uilabelparam/uilabelparam-0.csv", ParamCsv({{.name = "Title", .fontSize = 30}})},
                 {"uilabelparam/uilabelparam-1.csv", ParamCsv({{.name = "Body", .fontSize = 12}})},
                 {"uilabelparam/uilabelparam-2.csv", ParamCsv({{.name = "Body", .fontSize = 14}})}});
    LabelParamFixture::Languages();
    uikit::Localization::SetLanguage("English");
    // Starting the resources may already have logged loads, so the library's own are the entries
    // from this index on.
    const size_t before = Host().Records().Count("asset.load");
    auto& library = UILabelParamLibrary::Instance();
    const auto loads = Host().Records().OfKind("asset.load");
    // Must be an ASSERT: the next lines index the two new entries and would run past the end if
    // they were absent.
    ASSERT_EQ(loads.size(), before + 2);
    EXPECT_NE(loads[before].detail.find("uilabelparam-0.csv"), std::string::npos);
    EXPECT_NE(loads[before + 1].detail.find("uilabelparam-1.csv"), std::string::npos);
    EXPECT_EQ(library.mLocalizeParamMap.size(), 2u);
    EXPECT_EQ(library.GetParam(0, "Title")->mFontSize, 30);
    EXPECT_EQ(library.GetParam(1, "Title"), nullptr);  // no fall-back to the common table
    EXPECT_EQ(library.GetParam(1, "Body")->mFontSize, 12);
    EXPECT_EQ(library.GetParam(2, "Body"), nullptr);

    // Changing the language alone has no effect on the library: same object, same contents, no new
    // load.
    uikit::Localization::SetLanguage("Japanese");
    EXPECT_EQ(&UILabelParamLibrary::Instance(), &library);
    EXPECT_EQ(library.GetParam(2, "Body"), nullptr);
    EXPECT_EQ(Host().Records().Count("asset.load"), before + 2);
    library.Reset();  // only a reload reads the new language
    EXPECT_EQ(library.GetParam(2, "Body")->mFontSize, 14);
    // The reload replaced the contents instead of adding to them, so the English table is gone.
    EXPECT_EQ(library.GetParam(1, "Body"), nullptr);
}

// Loads the library over `files`; `common` and `current` say which
// languages it should then hold. The library logs exactly one failure.
void ExpectFailedLoad(LabelParamLibraryTest& t, bool common, bool current, const std::string& failed) {
    LabelParamFixture::Languages();
    uikit::Localization::SetLanguage("English");
    // A failed load doesn't throw out of Instance(); it is reported in the log, and the library
    // stays usable with whatever was loaded before the failure.
    auto& library = UILabelParamLibrary::Instance();
    size_t failures = 0;
    for (const auto& line : t.logs.Lines())
        failures += line.text.find("Failed to load the label parameters") == 0;
    EXPECT_EQ(failures, 1u);
    EXPECT_TRUE(t.logs.Contains("'" + failed + "'"));
    EXPECT_EQ(library.GetParam(0, "Title") != nullptr, common);
    EXPECT_EQ(library.mLocalizeParamMap.count(1) != 0, current);
    // The result of the lookup doesn't matter here. The unchanged count shows that a failure is
    // not retried, which would otherwise repeat the read and the log line at each lookup.
    const size_t loads = t.Host().Records().Count("asset.load");
    UILabelParamLibrary::Instance().GetParam(1, "Body");
    EXPECT_EQ(t.Host().Records().Count("asset.load"), loads);  // not reloaded by later lookups
}

TEST_F(LabelParamLibraryTest, AFailingCommonTablePreventsTheCurrentLanguage) {
    // Table 0 has the Name column and lacks the others, so it fails. Table 1 is valid, yet it must
    // stay unloaded: the common table comes first and its failure ends the load.
    StartTables({{"uilabelparam/uilabelparam-0.csv", "STRING\nName\nA\n"},
                 {"uilabelparam/uilabelparam-1.csv", ParamCsv({{.name = "Body"}})}});
    ExpectFailedLoad(*this, false, false, "uilabelparam-0");
}

TEST_F(LabelParamLibraryTest, AMissingCurrentTableKeepsTheCommonOne) {
    // Table 1 is absent while English, language 1, is current. The failure comes after table 0 is
    // in place, so "Title" can still be found.
    StartTables({{"uilabelparam/uilabelparam-0.csv", ParamCsv({{.name = "Title"}})}});
    ExpectFailedLoad(*this, true, false, "uilabelparam-1");
}

TEST_F(LabelParamLibraryTest, ATruncatedBinaryTableFailsThroughTheReader) {
    // The column names alone come to 122 characters, so 40 bytes end before the first row. The
    // reader's error must take the same route as a missing file: logged once, with the common
    // table kept.
    StartTables({{"uilabelparam/uilabelparam-0.bytes", ParamBytes({{.name = "Title"}})},
                 {"uilabelparam/uilabelparam-1.bytes", ParamBytes({{.name = "Body"}}).substr(0, 40)}});
    // Set before the first Instance() call, since that is when the form of the files is chosen.
    config->useBinary = true;
    ExpectFailedLoad(*this, true, false, "uilabelparam-1");
}

// Records the setter calls of a paste, by name.
struct WriteRecorder {
    // Shares no base class with UILabel; PasteOnto accepts it because it has the setters that a
    // paste calls. It has none for the font or the font style, so a paste that wrote either would
    // not compile against it.
    std::vector<std::string> writes;
    void SetFontSize(int) { writes.push_back("fontSize"); }
    void SetApplyGradient(bool) { writes.push_back("applyGradient"); }
    void SetGradientTop(const glm::vec4&) { writes.push_back("gradientTop"); }
    void SetGradientBottom(const glm::vec4&) { writes.push_back("gradientBottom"); }
    void SetEffectStyle(int) { writes.push_back("effectStyle"); }
    void SetEffectColor(const glm::vec4&) { writes.push_back("effectColor"); }
    void SetEffectDistance(const glm::vec2&) { writes.push_back("effectDistance"); }
    void SetSpacingX(int) { writes.push_back("spacingX"); }
    void SetSpacingY(int) { writes.push_back("spacingY"); }
    void SetUseFloatSpacing(bool) { writes.push_back("useFloatSpacing"); }
    void SetFloatSpacingX(float) { writes.push_back("floatSpacingX"); }
    void SetFloatSpacingY(float) { writes.push_back("floatSpacingY"); }
    void SetColor(const glm::vec4&) { writes.push_back("color"); }
};

TEST_F(LabelParamTableTest, PasteWritesTheLookInOrderAndLeavesFontAndStyle) {
    // No tables are needed, but the label created further down needs the UI root.
    StartTables({});
    FrameWork::UILabelParam param;
    param.mFontSize = 33;
    param.mFontStyle = host::FontStyle::Bold;
    param.mApplyGradient = true;
    param.mGradientTop = {1, 0, 0, 1};
    param.mGradientBottom = {0, 1, 0, 1};
    param.mEffectStyle = uikit::TextEffect::Shadow;
    param.mEffectColor = {0, 0, 1, 1};
    param.mEffectDistance = {2, -1};
    param.mSpacingX = 5;
    param.mSpacingY = 6;
    param.mColor = {0.5f, 0.5f, 0.5f, 1};
    WriteRecorder recorder;
    param.PasteOnto(recorder);
    // The order is part of what is checked. The whole-number spacings come before the float switch
    // and its two values, and the colour comes last.
    EXPECT_EQ(recorder.writes, (std::vector<std::string>{
                                   "fontSize", "applyGradient", "gradientTop", "gradientBottom",
                                   "effectStyle", "effectColor", "effectDistance", "spacingX", "spacingY",
                                   "useFloatSpacing", "floatSpacingX", "floatSpacingY", "color"}));

    auto label = NewLabel("Label");
    // Gives the label float spacing that the parameters don't have. The paste must clear it, since
    // `param` leaves the switch off and both values at zero; on an untouched label the checks for
    // this could pass without any write.
    label->SetUseFloatSpacing(true);
    label->SetFloatSpacingX(2.5f);
    // Remembered before the paste, to compare afterwards: the parameters carry no font, so the
    // label has to keep its own.
    const auto font = label->trueTypeFont();
    param.PasteTo(*label);
    EXPECT_EQ(label->fontSize(), 33);
    EXPECT_EQ(label->fontStyle(), host::FontStyle::Normal);  // the row's Bold is never applied
    EXPECT_EQ(label->trueTypeFont(), font);
    EXPECT_TRUE(label->applyGradient());
    EXPECT_EQ(label->gradientTop(), param.mGradientTop);
    EXPECT_EQ(label->gradientBottom(), param.mGradientBottom);
    EXPECT_EQ(label->effectStyle(), uikit::TextEffect::Shadow);
    EXPECT_EQ(label->effectColor(), param.mEffectColor);
    EXPECT_EQ(label->effectDistance(), param.mEffectDistance);
    EXPECT_EQ(label->spacingX(), 5);
    EXPECT_EQ(label->spacingY(), 6);
    EXPECT_FALSE(label->useFloatSpacing());
    EXPECT_EQ(label->floatSpacingX(), 0.0f);
    EXPECT_EQ(label->Color(), param.mColor);
}

}  // namespace
}  // namespace uitest
