/*
 * Checks how the shared localization state loads its texts, chooses a language and announces
 * changes to the labels and listeners in a scene. Texts come from a table set in memory, from CSV
 * passed in directly, from the Localization.txt asset or from a load seam that may take over. A
 * language change then reaches the components under a UI root, where localisers write the text of
 * their key into their label. Because that state is static and outlives a test, the fixture resets
 * it before and after each one.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/Resources.h"
#include "platform/uikit/ILocalize.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/UIDump.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILocalize.h"
#include "uikit/UikitFixture.h"

namespace uikittest {
namespace {

using uikit::Localization;
using uikit::UILabel;
using uikit::UILocalize;

// Counts the announcements it hears.
class Listener : public host::Component, public uikit::ILocalize {
public:
    void OnLocalize() override { ++heard; }
    int heard = 0;
};

class LocalizationTest : public UikitFixture {
protected:
    void SetUp() override {
        Localization::Reset();
        root = Make("UI Root");
        root->AddComponent<uikit::UIRoot>();
    }
    void TearDown() override { Localization::Reset(); }

    // A label under the root showing the dictionary text of `key`.
    std::pair<std::shared_ptr<UILabel>, std::shared_ptr<UILocalize>> Localized(
        const std::string& key, const std::string& text = "x") {
        // The object's name comes from the key, so two labels made for the same key also share
        // their name.
        auto object = Make("Label" + key, root.get());
        auto label = object->AddComponent<UILabel>();
        label->SetText(text);
        auto localize = object->AddComponent<UILocalize>();
        // Written to the field and not through SetKey, which would change the label at once; the
        // starting text stays until the localiser acts.
        localize->key = key;
        return {label, localize};
    }
    // "hi" in two languages, English current.
    void InEnglishOrFrench() {
        // A key's texts are matched to the known languages by position: Hello is at index 0 with
        // English, Bonjour at index 1 with French.
        Localization::SetDictionary({{"hi", {"Hello", "Bonjour"}}});
        Localization::SetKnownLanguages({"English", "French"});
        Localization::SetLocalizationHasBeenSet(true);
        Localization::SetLanguage("English");
    }
    void Asset(const std::string& csv) { d.Host().BuiltIn().Add("Localization.txt", csv); }

    host::ObjectPtr root;
};

TEST_F(LocalizationTest, SettingALanguageAnnouncesOnceAndLabelsShowItsTexts) {
    auto [label, localize] = Localized("hi");
    auto listener = Make("Listener", root.get())->AddComponent<Listener>();
    Frame();
    Localization::SetDictionary({{"hi", {"Hello"}}});
    Localization::SetKnownLanguages({"English"});
    Localization::SetLanguage("English");
    // One announcement after three calls: replacing the dictionary and the language list tells
    // nobody, only SetLanguage does.
    EXPECT_EQ(listener->heard, 1);
    EXPECT_EQ(label->text(), "Hello");
    EXPECT_EQ(Localization::language(), "English");
    // An unknown key comes back as its own text, so only Exists can tell a missing entry from one
    // that reads like its key.
    EXPECT_EQ(Localization::Get("nope"), "nope");
    EXPECT_FALSE(Localization::Exists("nope"));
    EXPECT_TRUE(Localization::Exists("hi"));
    // The current language again is no change.
    Localization::SetLanguage("English");
    EXPECT_EQ(listener->heard, 1);

    const auto dump = uikit::Dump(*root);
    // Components are dumped in the order they were added: the root's first is its UIRoot, and the
    // label object's second is the localiser, after the UILabel.
    EXPECT_EQ(dump["components"][0]["language"], "English");
    EXPECT_EQ(dump["components"][0]["dictionarySize"], 1);
    EXPECT_EQ(dump["children"][0]["components"][1]["key"], "hi");
}

TEST_F(LocalizationTest, TheLoadSeamCanTakeOverLoadingOrLeaveItToTheAsset) {
    Asset("KEY,English,French\nhi,Hello,Bonjour\n");
    auto [label, localize] = Localized("hi");
    Frame();
    std::vector<std::pair<std::string, bool>> asked;
    Localization::loadSeam = [&](const std::string& language, bool merge) {
        asked.emplace_back(language, merge);
        // Returning false leaves the loading to the asset. The asset has no German column, so
        // Hallo can only come from the seam.
        if (language != "German") return false;
        Localization::SetDictionary({{"hi", {"Hallo"}}});
        Localization::SetKnownLanguages({"German"});
        // Having taken over, the seam sets the table, the languages, the index and the loaded flag
        // itself before it returns true.
        Localization::SetLanguageIndex(0);
        Localization::SetLocalizationHasBeenSet(true);
        return true;
    };
    Localization::SetLanguage("German");
    EXPECT_EQ(label->text(), "Hallo");
    EXPECT_EQ(Localization::knownLanguages(), std::vector<std::string>{"German"});

    // Only German is known at this point, so the asset has to be read; its columns make English
    // index 0 and French index 1.
    Localization::SetLanguage("French");
    EXPECT_EQ(label->text(), "Bonjour");
    EXPECT_EQ(Localization::languageIndex(), 1);
    Localization::SetLanguage("English");
    EXPECT_EQ(label->text(), "Hello");
    const std::vector<std::pair<std::string, bool>> expected{
        {"German", false}, {"French", false}, {"English", false}};
    // The seam is asked on each switch, even for English, which the asset had already supplied
    // when French was loaded.
    EXPECT_EQ(asked, expected);
}

TEST_F(LocalizationTest, AnnouncementsReachEachLocalisableObjectUnderTheRootsOnce) {
    auto near = Make("Near", root.get())->AddComponent<Listener>();
    auto nested = Make("Nested", root.get());
    nested->AddComponent<uikit::UIRoot>();  // a root inside a root: its subtree is heard once
    auto deep = Make("Deep", Make("Box", nested.get()).get())->AddComponent<Listener>();
    auto outside = Add<Listener>("Outside");
    auto off = Make("Off", root.get())->AddComponent<Listener>();
    // Only the component is disabled; its object stays active under the root, and it still must
    // hear nothing.
    off->SetEnabled(false);
    Frame();
    Localization::SetLanguage("English");
    EXPECT_EQ(near->heard, 1);
    EXPECT_EQ(deep->heard, 1);
    EXPECT_EQ(outside->heard, 0);
    EXPECT_EQ(off->heard, 0);
    // Reload announces although the language is the same, unlike setting the current language
    // again.
    Localization::Reload();
    EXPECT_EQ(near->heard, 2);
    EXPECT_EQ(deep->heard, 2);
}

TEST_F(LocalizationTest, AnInactiveLocaliserKeepsItsTextUntilEnabledAgain) {
    InEnglishOrFrench();
    auto [label, localize] = Localized("hi");
    auto [hidden, hiddenLocalize] = Localized("hi");
    Frame();
    EXPECT_EQ(label->text(), "Hello");

    // Two ways of being inactive are covered: here the component is disabled, below the whole
    // object is switched off.
    localize->SetEnabled(false);
    hidden->Object()->SetActive(false);
    Localization::SetLanguage("French");
    EXPECT_EQ(label->text(), "Hello");
    EXPECT_EQ(hidden->text(), "Hello");
    // No frame runs between enabling and the checks, so the text has to be refreshed by the
    // enabling itself.
    localize->SetEnabled(true);
    hidden->Object()->SetActive(true);
    EXPECT_EQ(label->text(), "Bonjour");
    EXPECT_EQ(hidden->text(), "Bonjour");

    // A new key shows at once, enabled or not.
    localize->SetEnabled(false);
    // French is still current, so the new key takes the text at index 1, Salut.
    Localization::SetDictionary({{"hi", {"Hello", "Bonjour"}}, {"bye", {"Bye", "Salut"}}});
    localize->SetKey("bye");
    EXPECT_EQ(label->text(), "Salut");
}

TEST_F(LocalizationTest, ALocaliserFollowsItsLabelWhenTheLabelIsReplaced) {
    InEnglishOrFrench();
    auto [label, localize] = Localized("hi");
    Frame();
    ASSERT_EQ(label->text(), "Hello");
    // The test's own pointer keeps the old label readable after it is destroyed, so the last check
    // can show that nothing wrote to it again.
    d.Host().DestroyImmediate(label.get());
    auto replacement = localize->Object()->AddComponent<UILabel>();
    // The localiser has to find the replacement on its object; one that held on to its first label
    // would leave the new one unchanged.
    Localization::SetLanguage("French");
    EXPECT_EQ(replacement->text(), "Bonjour");
    EXPECT_EQ(label->text(), "Hello");
}

TEST_F(LocalizationTest, TheAssetReaderTakesQuotedCellsAndMergesLanguages) {
    // Covers a byte order mark, CRLF and LF line ends, a comma, doubled quotes and a line break
    // inside quoted cells, a blank line, and a row with a key alone.
    Localization::LoadCSV("\xEF\xBB\xBFKEY,English\r\n\"a,b\",\"say \"\"hi\"\"\nthere\"\r\n\r\nshort\n",
                          false);
    Localization::SetLanguage("English");
    EXPECT_EQ(Localization::Get("a,b"), "say \"hi\"\nthere");
    EXPECT_EQ(Localization::Get("short"), "");
    Localization::LoadCSV("KEY,French,English\nshort,Court,Short\nnew,Neuf\n", true);
    // Merging matches columns by header name: French comes first in the second file but is
    // appended after English, and existing indices stay valid.
    EXPECT_EQ(Localization::knownLanguages(), (std::vector<std::string>{"English", "French"}));
    EXPECT_EQ(Localization::Get("short"), "Short");
    EXPECT_EQ(Localization::Get("a,b"), "say \"hi\"\nthere");
    EXPECT_EQ(Localization::Get("new"), "");
    Localization::SetLanguage("French");
    EXPECT_EQ(Localization::Get("new"), "Neuf");
    // The merged file had no row for this key, so it has no French text and Get falls back to the
    // key.
    EXPECT_EQ(Localization::Get("a,b"), "a,b");
}

TEST_F(LocalizationTest, BadInputFailsClearlyAndChangesNothing) {
    Asset("KEY,English\nhi,Hello\n");
    Localization::SetLanguage("English");
    // Added after the language was set, so any announcement it hears comes from the bad input
    // below.
    auto listener = Make("Listener", root.get())->AddComponent<Listener>();
    Frame();
    struct Case {
        const char* csv;
        const char* message;
    };
    // Rows are counted from the header as row 1. In the last case the header has two columns, and
    // row 3 has three cells: bye, Bye and Extra.
    const Case cases[] = {
        {"ID,English\nhi,Hi\n", "no \"KEY\" column"},
        {"", "no \"KEY\" column"},
        {"KEY,English\nhi,Hi\nbye,Bye,Extra\n", "row 3 has 3 cells"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csv);
        try {
            Localization::LoadCSV(c.csv, false);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // The valid row hi,Hi stands before the bad one in the last case, so keeping Hello shows
        // that a file is not applied row by row.
        EXPECT_EQ(Localization::Get("hi"), "Hello");
        EXPECT_EQ(Localization::dictionary().size(), 1u);
    }
    // Through the asset: the language stays, nobody hears of it.
    Asset("KEY,English,French\nhi,Hello,Bonjour,Salut\n");
    EXPECT_THROW(Localization::SetLanguage("French"), std::runtime_error);
    EXPECT_EQ(Localization::language(), "English");
    EXPECT_THROW(Localization::SetLanguage(""), std::invalid_argument);
    EXPECT_EQ(Localization::language(), "English");
    EXPECT_EQ(listener->heard, 0);
}

}  // namespace
}  // namespace uikittest
