// The toolbox's texts, language switching and enumeration names, mostly as
// the scripts call them.
#include <string>
#include <vector>

#include "framework/AppConst.h"
#include "platform/host/Preferences.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/Module.h"
#include "platform/lua/State.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/TextLayout.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILocalize.h"
#include "platform/uikit/UIRoot.h"
#include "platform/uikit/UikitBindings.h"
#include "publisher/KivoSDK.h"
#include "ui/UIBindings.h"
#include "ui/UIHelper.h"
#include "ui/UILabelParamLibrary.h"
#include "ui/UILocalizeLabel.h"
#include "uikit/TextFixture.h"
#include "uikit/UikitFixture.h"
#include "widgets/UILocalizeMultiKey.h"

namespace uitest {
namespace {

using FrameWork::UIHelper;
using uikit::Overflow;

// Checks the toolbox's text, language and enumeration functions, called partly from C++ and partly
// from Lua. SetUp loads a small table with two languages, selects English and registers the
// bindings in a Lua state that belongs to the single test. Labels are created under a UI root with
// a fixed font and size, so how much text fits is predictable. The functions change static state
// such as the current language, the wrap switch and a saved preference, which TearDown puts back
// so that tests do not depend on their order.
class UIHelperTextTest : public uikittest::UikitFixture {
protected:
    void SetUp() override {
        uikit::Localization::Reset();
        // The header names the languages, and a row holds a key followed by one text per language.
        // The doubled backslash puts a backslash and an n into the table, not a line break, which
        // is what the lookup has to convert.
        uikit::Localization::LoadCSV(
            "KEY,English,ChineseSimplified\n"
            "hello,Hello,你好\n"
            "lines,one\\ntwo\\nthree,一\\n二\n",
            false);
        uikit::Localization::SetLanguage("English");
        // An entry under the empty key, which the toolbox must not read.
        auto dictionary = uikit::Localization::dictionary();
        // The dictionary was copied into a local variable, so this entry takes effect only once
        // SetDictionary hands the copy back. It holds one text per language column.
        dictionary[""] = {"looked up", "looked up"};
        uikit::Localization::SetDictionary(std::move(dictionary));
        // A saved language would survive from an earlier run, and the language test expects an
        // empty answer at the start.
        d.Host().Prefs().DeleteKey(UIHelper::LocalLanguage);
        // Language changes reach the labels under a UI root.
        uiRoot = Make("UI Root");
        uiRoot->AddComponent<uikit::UIRoot>();
        luab::RegisterHostBindings(lua);
        uikit::RegisterUikitBindings(lua);
        FrameWork::RegisterUIBindings(lua);
    }
    // What is reset here is not owned by the fixture and would otherwise carry over into the next
    // test.
    void TearDown() override {
        uikit::Localization::Reset();
        uikit::TextLayout::ForceEastern = false;
        FrameWork::AppConst::language = 10;
        KivoSDK::m_SelectLanguage = Lumara::SystemLanguage::English;
        d.Host().Prefs().DeleteKey(UIHelper::LocalLanguage);
    }
    std::shared_ptr<uikit::UILabel> Label(int width, int height) {
        auto label = Add<uikit::UILabel>("Label", uiRoot.get());
        label->SetBitmapFont(uikit::test::TestFont());
        label->SetFontSize(20);
        // Labels start clamped so that a test can see when the toolbox switches the overflow mode.
        label->SetOverflowMethod(static_cast<int>(Overflow::ClampContent));
        label->SetDimensions(width, height);
        return label;
    }
    std::string Text(const std::string& code) { return lua.DoString(code).at(0).AsString(); }
    // The message of the script error `code` raises ("" when none).
    std::string ErrorOf(const std::string& code) {
        try {
            // Only script errors are turned into text; an exception of another type leaves this
            // method and fails the test.
            lua.DoString(code);
        } catch (const luab::ScriptError& e) {
            return e.Message();
        }
        return {};
    }

    host::ObjectPtr uiRoot;
    luab::State lua;
};

TEST_F(UIHelperTextTest, LocalisedValuesTurnEscapedBreaksIntoLineBreaks) {
    EXPECT_EQ(UIHelper::GetLocalizeValue(""), "");  // the dictionary's "" entry is not read
    EXPECT_EQ(UIHelper::GetLocalizeValue("hello"), "Hello");
    EXPECT_EQ(UIHelper::GetLocalizeValue("lines"), "one\ntwo\nthree");
    EXPECT_EQ(Text("return UIHelper.GetLocalizeValue('lines')"), "one\ntwo\nthree");

    auto label = Label(200, 40);
    UIHelper::SetLocalizeKey(label->Object(), "hello");
    EXPECT_EQ(label->text(), "Hello");  // a localise component added, applied at once
    ASSERT_TRUE(label->Object()->GetComponent<uikit::UILocalize>());
    UIHelper::SetLocalizeEnable(label->Object(), false);
    EXPECT_FALSE(label->Object()->GetComponent<uikit::UILocalize>()->Enabled());

    auto multi = label->Object()->AddComponent<Lumara::UILocalizeMultiKey>();
    // The component reaches the script through a function that returns it. The lambda holds a
    // shared pointer, and the cast gives the base type that the script value is made from.
    luab::Module(lua).Function("TheMulti", [multi] {
        return luab::Value::Object(std::static_pointer_cast<host::Component>(multi));
    });
    lua.DoString("UIHelper.SetMultiLocalizeKeys(TheMulti(), {'hello', 'lines'}, ' | ')");
    // The order of the Lua array must be kept, since the keys are compared as a sequence.
    EXPECT_EQ(multi->Keys(), (std::vector<std::string>{"hello", "lines"}));
    EXPECT_EQ(multi->Separator(), " | ");
}

TEST_F(UIHelperTextTest, EllipsisTextKeepsAFittingTextAndShortensALongOne) {
    auto label = Label(50, 30);
    // The limits passed in count, not the label's own size: four characters need about 40 units,
    // which fits in 100, so the text stays whole and the answer is true.
    EXPECT_TRUE(UIHelper::SetEllipsisText(label.get(), "aaaa", 100, 30));
    EXPECT_EQ(label->text(), "aaaa");
    EXPECT_EQ(label->overflowMethod(), Overflow::ResizeFreely);

    // The first call left the label in ResizeFreely. Going back to the clamped mode lets the
    // second call prove that the shortening path switches it as well.
    label->SetOverflowMethod(static_cast<int>(Overflow::ClampContent));
    // Forty characters need about 400 units against a limit of 100, so the text has to be cut.
    const std::string longText(40, 'a');
    EXPECT_FALSE(UIHelper::SetEllipsisText(label.get(), longText, 100, 30));
    const std::string shown = label->text();
    // Guards the next step: with fewer than three characters the unsigned subtraction would wrap
    // around and substr would throw.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    EXPECT_LT(shown.size(), longText.size());
    EXPECT_EQ(label->overflowMethod(), Overflow::ResizeFreely);
}

TEST_F(UIHelperTextTest, AreaClampShowsWhatFitsAndAnswersTheRest) {
    auto label = Label(100, 30);  // one line of ten characters
    // Of fifteen characters at most ten fit, so at least five come back. Shown text and rest must
    // join to the input again, with nothing lost or repeated.
    const std::string rest = UIHelper::SetAreaTxtClamp(label.get(), std::string(15, 'a'));
    EXPECT_FALSE(rest.empty());
    EXPECT_EQ(label->text() + rest, std::string(15, 'a'));
    EXPECT_LE(label->text().size(), 10u);
    // A text that fits is shown whole and the rest is empty, which also replaces what the earlier
    // call left in the label.
    EXPECT_EQ(UIHelper::SetAreaTxtClamp(label.get(), "aaa"), "");
    EXPECT_EQ(label->text(), "aaa");
    // Indices count UTF-16 units: the rest of a text of two-byte characters
    // still starts at a character.
    auto wide = Label(100, 30);
    // Each of these characters is one UTF-16 unit but two bytes in UTF-8. A cut after nine units
    // taken as a byte offset would land inside the fifth character.
    const std::string umlauts = "ääääääääääääääää";
    const std::string wideRest = UIHelper::SetAreaTxtClamp(wide.get(), umlauts);
    EXPECT_EQ(wide->text() + wideRest, umlauts);
}

TEST_F(UIHelperTextTest, SetLanguageReachesTheGlobalsTheKitTheToolkitAndThePreferences) {
    EXPECT_EQ(UIHelper::GetLocalLanguage(), "");
    auto label = Label(200, 40);
    // The label gets its key while English is active, so the Chinese text checked later can only
    // come from the language change reaching an existing label.
    UIHelper::SetLocalizeKey(label->Object(), "hello");

    lua.DoString("UIHelper.SetLanguage('ChineseSimplified')");
    EXPECT_EQ(FrameWork::AppConst::language, 40);
    EXPECT_EQ(KivoSDK::m_SelectLanguage, Lumara::SystemLanguage::ChineseSimplified);
    EXPECT_EQ(uikit::Localization::language(), "ChineseSimplified");
    EXPECT_EQ(label->text(), "你好");
    EXPECT_EQ(Text("return UIHelper.GetLocalLanguage()"), "ChineseSimplified");

    // Digits are accepted in place of a name: 22 selects Japanese. The preference keeps the text
    // as it was passed, "22", not the name it stands for.
    UIHelper::SetLanguage("22");
    EXPECT_EQ(FrameWork::AppConst::language, 22);
    EXPECT_EQ(KivoSDK::m_SelectLanguage, Lumara::SystemLanguage::Japanese);
    EXPECT_EQ(UIHelper::GetLocalLanguage(), "22");

    // Sets a known state that the two refused calls below must leave untouched.
    UIHelper::SetLanguage("ChineseSimplified");
    // The message has to carry both the rejected value and the name of the operation, so a script
    // author can find the call.
    const std::string error = ErrorOf("UIHelper.SetLanguage('Klingon')");
    EXPECT_NE(error.find("Klingon"), std::string::npos) << error;
    EXPECT_NE(error.find("SetLanguage"), std::string::npos) << error;
    // Case matters too.
    EXPECT_THROW(UIHelper::SetLanguage("english"), std::invalid_argument);
    // A refused name changes none of the four places, so the name must be checked before the first
    // of them is written.
    EXPECT_EQ(FrameWork::AppConst::language, 40);
    EXPECT_EQ(KivoSDK::m_SelectLanguage, Lumara::SystemLanguage::ChineseSimplified);
    EXPECT_EQ(uikit::Localization::language(), "ChineseSimplified");
    EXPECT_EQ(UIHelper::GetLocalLanguage(), "ChineseSimplified");
}

TEST_F(UIHelperTextTest, FormatMarkersAndBroadcastMarkup) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Markers are numbered from left to right, starting at 0. An @ counts as a marker too: in
    // "a@b[%s]" it becomes {0}, and the bracketed one after it becomes {1}.
    for (const Case& c : {Case{"x[%s]y[%s]z", "x{0}y{1}z"}, Case{"plain text", "plain text"}, Case{"", ""},
                          Case{"a@b[%s]", "a{0}b{1}"}, Case{"[%s]", "{0}"}})
        EXPECT_EQ(UIHelper::converStringToFormatFrom(c.in), c.out) << c.in;

    // Asterisks separate the fields. The title gives the visible text Go, the URL field gives the
    // link target, and the kind does not appear in the output. The link goes on a new line after
    // the leading text.
    EXPECT_EQ(UIHelper::ReplaceBroadcastString("Hi*title[Go]*kind[1]*URL-https://a.test/x*"),
              "Hi\n[url=https://a.test/x][b][u][i]Go[/i][/u][/b][/url]");
    // In the string itself this is two backslashes and an r, then two backslashes and an n. The
    // whole sequence of six characters becomes one line break.
    EXPECT_EQ(UIHelper::ReplaceBroadcastString("one\\\\r\\\\ntwo\\\\r\\\\nthree"), "one\ntwo\nthree");
    // Without link markup: breaks and time markup replaced, nothing added.
    const std::string timed = UIHelper::ReplaceBroadcastString("at <%t0> end\\\\r\\\\nx");
    EXPECT_EQ(timed.find("<%t"), std::string::npos) << timed;
    EXPECT_EQ(timed.find("[url="), std::string::npos) << timed;
    EXPECT_NE(timed.find(" end\nx"), std::string::npos) << timed;
}

TEST_F(UIHelperTextTest, StyleSelectionWrapSwitchAndTheSampleMap) {
    auto label = Label(100, 20);
    EXPECT_TRUE(UIHelper::SelectStyle(label->Object(), "Title", true));  // no localised label: still true
    label->Object()->AddComponent<FrameWork::UILocalizeLabel>();
    EXPECT_TRUE(
        UIHelper::SelectStyle(label->Object(), "NoSuchStyle", false));  // nothing to paste: still true
    FrameWork::UILabelParamLibrary::DropInstance();
    // A nil object also answers true, so the result does not tell a caller whether a style was
    // applied.
    EXPECT_TRUE(lua.DoString("return UIHelper.SelectStyle(nil, 'Title', false)").at(0).AsBool());
    lua.DoString("UIHelper.UITextForceTextWrap(true)");
    EXPECT_TRUE(uikit::TextLayout::ForceEastern);
    lua.DoString("UIHelper.UITextForceTextWrap(false)");
    EXPECT_FALSE(uikit::TextLayout::ForceEastern);
    // The function and the property lead to the same map, which starts with k as "b" and c as "d";
    // joined they give "bd".
    EXPECT_EQ(Text("return UIHelper.GetDict().k .. UIHelper.dict.c"), "bd");
    // Assigning from a script replaces the whole map instead of merging, so k and c are gone
    // afterwards.
    lua.DoString("UIHelper.dict = {x = 'y'}");
    EXPECT_EQ(UIHelper::dict, (std::map<std::string, std::string>{{"x", "y"}}));
    // TearDown does not cover this static map, so the test restores the starting entries itself.
    UIHelper::dict = {{"k", "b"}, {"c", "d"}};
}

TEST_F(UIHelperTextTest, EnumerationNamesMatchExactlyOrAsNumbers) {
    struct Case {
        const char* op;
        const char* name;
        int value;
    };
    // An unknown name gives a fallback that depends on the operation: 4 for pivots, 1 for
    // arrangements and movements, 0 for aspect ratio sources. "left" differs from "Left" in case
    // alone and so gives 4, not 3, while digits such as "5" are taken as the value.
    const Case cases[] = {
        {"GetPivot", "Left", 3},
        {"GetPivot", "Nope", 4},
        {"GetPivot", "5", 5},
        {"GetPivot", "left", 4},
        {"GetPivot", "BottomRight", 8},
        {"GetArrangement", "CellSnap", 2},
        {"GetArrangement", "Nope", 1},
        {"GetMovement", "Nope", 1},
        {"GetMovement", "Custom", 3},
        {"GetAspectRatioSource", "Nope", 0},
        {"GetAspectRatioSource", "BasedOnHeight", 2},
        {"GetAspectRatioSource", "1", 1},
    };
    for (const auto& c : cases) {
        const auto answer = lua.DoString(std::string("return UIHelper.") + c.op + "('" + c.name + "')");
        EXPECT_EQ(static_cast<int>(answer.at(0).AsInteger()), c.value) << c.op << " " << c.name;
    }
}

TEST_F(UIHelperTextTest, MissingObjectsDoNothingAndWrongTypesNameTheOperation) {
    // A script error in this block would leave DoString as an exception and fail the test, so
    // reaching the next statement is the check.
    lua.DoString(R"(
        UIHelper.SetLocalizeKey(nil, 'hello')
        UIHelper.SetLocalizeEnable(nil, true)
        UIHelper.SetLocalizeKeyUsingEllipsis(nil, 'hello', 10)
        assert(UIHelper.SetAreaTxtClamp(nil, 'x') == '')
        UIHelper.SetMultiLocalizeKeys(nil, {'a'}, ',')
    )");
    // A missing object is tolerated, but an argument of the wrong type must raise an error.
    for (const char* code : {"UIHelper.GetLocalizeValue({})", "UIHelper.SetEllipsisText({}, 'a', 1, 1)",
                             "UIHelper.SetLanguage(nil)", "UIHelper.GetPivot(false)"}) {
        // Cuts the operation name out of the call: "UIHelper." is 9 characters long, and in
        // "UIHelper.GetPivot(false)" the bracket is at index 17, which leaves the 8 characters of
        // GetPivot.
        const std::string op = std::string(code).substr(9, std::string(code).find('(') - 9);
        const std::string error = ErrorOf(code);
        EXPECT_NE(error.find(op), std::string::npos) << code << ": " << error;
    }
}

}  // namespace
}  // namespace uitest
