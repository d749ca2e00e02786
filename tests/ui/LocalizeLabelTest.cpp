// Localised labels of a window made from a template, over real parameter
// tables in packed bundles: what each label takes on creation and on every
// language announcement of the toolkit, and the tools' selections.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "LabelParamFixture.h"
#include "platform/host/ComponentRegistry.h"
#include "platform/lua/State.h"
#include "platform/uikit/ILocalize.h"
#include "platform/uikit/UIDump.h"
#include "ui/UICameraBindings.h"
#include "ui/UILocalizeLabel.h"

namespace uitest {
namespace {

using FrameWork::UILocalizeLabel;

// Builds windows from JSON templates, switches the toolkit's language and checks the look that
// localised labels end up with. A label's look has two sources: a row pasted from a parameter
// table, either the common one or the one of the current language, and the font and font style
// registered for the language itself. The tests tell them apart by making them disagree, or by
// setting odd values beforehand and seeing whether they survive. The language names have to be
// registered before a window is made, since the labels turn the current name into an id on
// creation.
class Listener : public host::Component, public uikit::ILocalize {
public:
    void OnLocalize() override { ++heard; }
    int heard = 0;
};

// Builds one child node of the window template. The label component is listed ahead of the
// localising one and starts with the node's name as its text; withLabel = false leaves the
// localising component without a label to style.
nlohmann::json Localized(const std::string& name, nlohmann::json fields, bool withLabel = true) {
    fields["type"] = "UILocalizeLabel";
    nlohmann::json components = nlohmann::json::array();
    if (withLabel) components.push_back({{"type", "UILabel"}, {"text", name}});
    components.push_back(fields);
    return {{"name", name}, {"components", components}};
}

class LocalizeLabelTest : public LabelParamFixture {
public:
    void SetUp() override {
        LabelParamFixture::SetUp();
        // The number in a file name is the language id, with 0 for the common table. "Body" has
        // size 12 in table 1 and 14 in table 2, so a label's size tells which table it was pasted
        // from.
        StartTables(
            {{"uilabelparam/uilabelparam-0.csv",
              ParamCsv({{.name = "Title", .fontSize = 30, .fontStyle = 1, .effect = 2, .color = "FF0000FF"},
                        {.name = "OnlyCommon", .fontSize = 50},
                        {.name = "Zero", .fontSize = 0}})},
             {"uilabelparam/uilabelparam-1.csv", ParamCsv({{.name = "Body", .fontSize = 12, .spacingX = 2}})},
             {"uilabelparam/uilabelparam-2.csv", ParamCsv({{.name = "Body", .fontSize = 14}})}});
        Host().Registry().Register<UILocalizeLabel>("UILocalizeLabel");
        Host().Registry().Register<Listener>("Listener");
        Languages();
        // Has to follow Languages(), because LanguageConfig ignores a font path for an id that has
        // not been added.
        FrameWork::LanguageConfig::SetFontPath(2, "art/font/none.ttf");  // resolves to no font
    }
    // The labels take their look while the tree is instantiated, so a test chooses the language it
    // wants on creation before calling this.
    void Window(std::vector<nlohmann::json> children) {
        window = Host().InstantiateTree({{"name", "Window"}, {"children", children}}, root.get());
    }
    // The child is used without a check, so the name must be one given to Window(). The component
    // may be missing: a child built with withLabel = false has no UILabel.
    std::shared_ptr<UILocalizeLabel> Loc(const std::string& name) {
        return window->FindChild(name)->GetComponent<UILocalizeLabel>();
    }
    std::shared_ptr<uikit::UILabel> Label(const std::string& name) {
        return window->FindChild(name)->GetComponent<uikit::UILabel>();
    }
    std::string Builtin() { return Host().GetBuiltinFont("Arial.ttf")->Name(); }
    // A label without a font gives an empty name, so a wrong result shows up as a failed
    // comparison and not as a null access.
    std::string Font(const std::string& name) {
        const auto& font = Label(name)->trueTypeFont();
        return font ? font->Name() : "";
    }

    std::shared_ptr<host::SceneObject> window;
};

TEST_F(LocalizeLabelTest, EveryAnnouncementReappliesParameterFontAndStyle) {
    uikit::Localization::SetLanguage("English");
    // One child per case: a row from the common table, a row chosen by language id, an entry list
    // that lacks English, automatic localising switched off, and no label at all.
    Window({Localized("Common", {{"mCommonParamName", "Title"}}),
            Localized("PerLanguage", {{"mCommonMode", false},
                                      {"mLanguageParams",
                                       {{{"LanguageID", 1}, {"ParamName", "Body"}},
                                        {{"LanguageID", 2}, {"ParamName", "Body"}}}}}),
            Localized("NoEntry", {{"mCommonMode", false},
                                  {"mLanguageParams", {{{"LanguageID", 2}, {"ParamName", "Body"}}}}}),
            Localized("Manual", {{"mAutoLocalize", false}, {"mCommonParamName", "Title"}}),
            Localized("Bare", {{"mCommonParamName", "Title"}}, false)});
    // On creation: the library loaded (common and English), each label styled.
    EXPECT_EQ(Label("Common")->fontSize(), 30);
    // Values from the "Title" row: effect 2 reads back as Outline, and "FF0000FF" is read as red,
    // green, blue, alpha, giving (1, 0, 0, 1).
    EXPECT_EQ(Label("Common")->effectStyle(), uikit::TextEffect::Outline);
    EXPECT_EQ(Label("Common")->Color(), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(Label("Common")->fontStyle(), host::FontStyle::Italic);  // the language's, not the row's Bold
    EXPECT_EQ(Font("Common"), Builtin());
    EXPECT_EQ(Label("PerLanguage")->fontSize(), 12);
    EXPECT_EQ(Label("PerLanguage")->spacingX(), 2);
    // Without an entry for language 1 no row is pasted and the size stays at the initial 16, yet
    // the language's font style is still applied. The two steps do not depend on each other here.
    EXPECT_EQ(Label("NoEntry")->fontSize(), 16);
    EXPECT_EQ(Label("NoEntry")->fontStyle(), host::FontStyle::Italic);
    EXPECT_TRUE(logs.Contains("languageParam is null"));
    // With mAutoLocalize off neither the row nor the language's style is applied, but the
    // component still records the language id, as the loop below shows.
    EXPECT_EQ(Label("Manual")->fontSize(), 16);
    EXPECT_EQ(Label("Manual")->fontStyle(), host::FontStyle::Normal);
    for (const char* name : {"Common", "PerLanguage", "NoEntry", "Manual", "Bare"})
        EXPECT_EQ(Loc(name)->CurrentLanguageID(), 1) << name;

    const std::string before = uikit::Dump(*window).dump();
    // An odd size put in by hand: it can only return to 30 if the announcement pastes the "Title"
    // row again.
    Label("Common")->SetFontSize(99);
    uikit::Localization::SetLanguage("Japanese");
    EXPECT_EQ(Label("Common")->fontSize(), 30);
    EXPECT_EQ(Label("Common")->fontStyle(), host::FontStyle::Bold);
    EXPECT_EQ(Font("Common"), Builtin());             // Japanese resolved no font: the label keeps its own
    EXPECT_EQ(Label("PerLanguage")->fontSize(), 12);  // no table of the new language is loaded
    EXPECT_EQ(Label("PerLanguage")->fontStyle(), host::FontStyle::Bold);
    EXPECT_EQ(Label("Manual")->fontStyle(), host::FontStyle::Normal);
    EXPECT_EQ(Loc("Manual")->CurrentLanguageID(), 2);
    // Announcing another language does not load its table. "PerLanguage" has an entry for id 2,
    // but with no table 2 in memory it keeps 12 and does not become 14.
    EXPECT_EQ(Reads("uilabelparam-2.csv"), 0u);
    const std::string after = uikit::Dump(*window).dump();
    EXPECT_NE(before, after);
    EXPECT_NE(after.find("\"fontStyle\":\"Bold\""), std::string::npos) << after;

    // A language no script registered: id -1, common labels styled, the rest
    // keep their look, every label keeps its font and gets Normal.
    Label("Common")->SetFontSize(99);
    // No entry has id -1, so nothing is pasted and 77 must survive, while the 99 on "Common" is
    // overwritten with 30 from the common table.
    Label("PerLanguage")->SetFontSize(77);
    uikit::Localization::SetLanguage("Klingon");
    for (const char* name : {"Common", "PerLanguage", "NoEntry", "Manual", "Bare"})
        EXPECT_EQ(Loc(name)->CurrentLanguageID(), -1) << name;
    EXPECT_EQ(Label("Common")->fontSize(), 30);
    EXPECT_EQ(Label("PerLanguage")->fontSize(), 77);
    // "Manual" is left out because automatic localising is off for it, and "Bare" because it has
    // no label to look at.
    for (const char* name : {"Common", "PerLanguage", "NoEntry"}) {
        EXPECT_EQ(Label(name)->fontStyle(), host::FontStyle::Normal) << name;
        EXPECT_EQ(Font(name), Builtin()) << name;
    }
}

TEST_F(LocalizeLabelTest, EveryLabelUnderTheRootsHearsAnUnregisteredLanguage) {
    uikit::Localization::SetLanguage("Klingon");
    // This child is put last in the window and carries a listener, so the listener's count shows
    // that an announcement got past the label whose paste fails.
    auto listen = Localized("Last", {{"mCommonParamName", "Title"}});
    listen["components"].push_back({{"type", "Listener"}});
    // "Zero" comes first and names the row with font size 0, so its failure happens before the
    // other two children are styled.
    Window({Localized("Zero", {{"mCommonParamName", "Zero"}}),
            Localized("First", {{"mCommonParamName", "Title"}}), listen});
    EXPECT_EQ(Label("First")->fontSize(), 30);
    EXPECT_EQ(Label("First")->fontStyle(), host::FontStyle::Normal);
    EXPECT_TRUE(logs.Contains("font size"));  // the label refused 0, logged at that label
    uikit::Localization::SetLanguage("English");
    // The window was made after "Klingon" had been announced, so the one announcement the listener
    // can have heard is "English".
    EXPECT_EQ(window->FindChild("Last")->GetComponent<Listener>()->heard, 1);
    EXPECT_EQ(Label("Last")->fontStyle(), host::FontStyle::Italic);
    EXPECT_EQ(Label("Zero")->fontStyle(), host::FontStyle::Normal);  // its paste failed before the style
}

TEST_F(LocalizeLabelTest, ToolsSelectFromTheLibraryAndByLanguage) {
    uikit::Localization::SetLanguage("English");
    // The only entry is for language 2 and names a row that is in none of the tables, so creation
    // under English pastes nothing and the label is free for the manual selections below.
    Window({Localized("Label", {{"mCommonMode", false},
                                {"mLanguageParams", {{{"LanguageID", 2}, {"ParamName", "Old"}}}}}),
            Localized("Bare", {}, false)});
    auto loc = Loc("Label");
    auto label = Label("Label");
    // Size 40 and style 0 are markers. The first selection finds no row and must leave both alone,
    // which shows that the language's style is applied only after a row was found.
    label->SetFontSize(40);
    label->SetFontStyle(0);
    loc->SelectFromLib("OnlyCommon", false);  // not in the English table
    EXPECT_EQ(label->fontSize(), 40);
    EXPECT_EQ(label->fontStyle(), host::FontStyle::Normal);
    // The flag chooses the table: true looks in the common one, where "OnlyCommon" has size 50,
    // and false in that of the current language, where "Body" has size 12.
    loc->SelectFromLib("OnlyCommon", true);
    EXPECT_EQ(label->fontSize(), 50);
    EXPECT_EQ(label->fontStyle(), host::FontStyle::Italic);
    EXPECT_EQ(Font("Label"), Builtin());
    loc->SelectFromLib("Body", false);
    EXPECT_EQ(label->fontSize(), 12);
    Loc("Bare")->SelectFromLib("OnlyCommon", true);  // no label: nothing

    // An id already in the list has its name replaced ("Old" becomes "Big"), and an unknown id is
    // appended. The list therefore grows from 1 to 2 entries, not 3.
    loc->UpdateLanguageStyle(2, "Big");
    loc->UpdateLanguageStyle(3, "Other");
    ASSERT_EQ(loc->mLanguageParams.size(), 2u);
    EXPECT_EQ(loc->GetLanguageParam(2)->ParamName, "Big");
    EXPECT_EQ(loc->GetLanguageParam(3)->ParamName, "Other");
    EXPECT_EQ(loc->GetLanguageParam(4), nullptr);
    // Changes the language of this one component by id, without an announcement from the toolkit.
    // The language's font style takes effect although no row can be pasted.
    loc->SelectLanguage(2);
    EXPECT_EQ(loc->CurrentLanguageID(), 2);
    EXPECT_EQ(label->fontStyle(), host::FontStyle::Bold);
    EXPECT_EQ(label->fontSize(), 12);  // language 2 was never loaded
    // Language 2 resolved no font: a selection keeps the label's own.
    loc->SelectFromLib("OnlyCommon", true);
    EXPECT_EQ(label->fontSize(), 50);
    EXPECT_EQ(Font("Label"), Builtin());
    EXPECT_EQ(label->fontStyle(), host::FontStyle::Bold);

    // The written fields reflect the two updates above, and they include mAutoLocalize as true
    // although the template never set it.
    const auto fields = loc->WriteFields();
    EXPECT_EQ(fields["mLanguageParams"].size(), 2u);
    EXPECT_EQ(fields["mCommonMode"], false);
    EXPECT_EQ(fields["mAutoLocalize"], true);
}

// Reads a real font from the system's font directory. If the file cannot be opened the stream
// delivers nothing and the result is an empty string, so the tests that need a parsed font depend
// on it being installed.
std::string DejaVu() {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The whole path in the binary form: a script registers the languages, the
// window comes from a template, the toolkit's language switches.
class LocalizeLabelBinaryTest : public LabelParamFixture {};

TEST_F(LocalizeLabelBinaryTest, ScriptLanguagesAndBinaryTablesStyleAWindow) {
    auto& t = *this;
    const std::vector<ParamRow> common = {{.name = "Title", .fontSize = 28, .effect = 1}};
    t.StartTables({{"uilabelparam/uilabelparam-0.bytes", ParamBytes(common)},
                   {"uilabelparam/uilabelparam-5.bytes", ParamBytes({{.name = "Body", .fontSize = 11}})},
                   {"art/font/jp.ttf", DejaVu()}});
    // Makes the library read the ".bytes" tables. It has to be set before the window exists,
    // because the tables are loaded when the labels are created.
    t.config->useBinary = true;
    t.Host().Registry().Register<UILocalizeLabel>("UILocalizeLabel");
    luab::State lua;
    FrameWork::RegisterUICameraBindings(lua);
    // Id 5 matches the table number 5 above, which is how "Body" finds its row. English gets
    // neither a font path nor a font style, so switching to it later must give the built-in font
    // and Normal.
    lua.DoString(R"(
        local L = FrameWork.LanguageConfig
        L.AddLanguage(1); L.SetLanguageType(1, "English")
        L.AddLanguage(5); L.SetLanguageType(5, "Japanese"); L.SetFontPath(5, "art/font/jp.ttf"); L.SetFontStyle(5, 3)
    )");
    // Chosen after the script has registered the name and before the window is made, so the labels
    // resolve "Japanese" to 5 on creation and table 5 is the one loaded with the common table.
    uikit::Localization::SetLanguage("Japanese");
    auto window = t.Host().InstantiateTree(
        {{"name", "Window"},
         {"children",
          {Localized("Common", {{"mCommonParamName", "Title"}}),
           Localized("Body", {{"mCommonMode", false},
                              {"mLanguageParams", {{{"LanguageID", 5}, {"ParamName", "Body"}}}}})}}},
        t.root.get());
    auto common_ = window->FindChild("Common")->GetComponent<uikit::UILabel>();
    auto body = window->FindChild("Body")->GetComponent<uikit::UILabel>();
    // One read per table although two labels are created, so the second label uses what the first
    // one loaded.
    EXPECT_EQ(t.Reads("uilabelparam-0.bytes"), 1u);
    EXPECT_EQ(t.Reads("uilabelparam-5.bytes"), 1u);
    EXPECT_EQ(common_->fontSize(), 28);
    EXPECT_EQ(common_->effectStyle(), uikit::TextEffect::Shadow);
    EXPECT_EQ(body->fontSize(), 11);
    const auto jp = FrameWork::LanguageConfig::GetFontByLanguage(5);
    ASSERT_TRUE(jp);
    EXPECT_EQ(common_->trueTypeFont(), jp);
    EXPECT_EQ(body->trueTypeFont(), jp);
    EXPECT_EQ(body->fontStyle(), host::FontStyle::BoldAndItalic);
    uikit::Localization::SetLanguage("English");
    EXPECT_EQ(common_->trueTypeFont(), t.Host().GetBuiltinFont("Arial.ttf"));
    EXPECT_EQ(body->fontStyle(), host::FontStyle::Normal);
    EXPECT_EQ(body->fontSize(), 11);  // English has no entry: logged, nothing pasted
}

}  // namespace
}  // namespace uitest
