// The toolbox's translations through the kit's translator: answers reach
// the script's callback on the main thread, a frame after the kit answered.
#include <string>

#include "platform/kits/KitCatalogue.h"
#include "platform/kits/KitFake.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/State.h"
#include "platform/uikit/UikitBindings.h"
#include "publisher/KivoServicesFixture.h"
#include "ui/UIBindings.h"
#include "ui/UIHelper.h"

namespace uitest {
namespace {

using FrameWork::UIHelper;
using kits::Answer;
using kits::KitFake;

// The kit is scripted and queried by this class name, so scripted answers and recorded calls meet
// on the same key.
constexpr const char* kTranslator = "com.qsk.sdk.translate.QSKTranslator";
constexpr const char* kSetClass = "com.qsk.sdk.translate.QSKTranslationSet";

class UIHelperTranslateTest : public publishertest::KivoServicesFixture {
protected:
    // The base fixture goes first because it prepares the state the bindings build on. The
    // bindings must be in place before any test script runs, since those scripts use the UIHelper
    // table. Hear folds both arguments into one string and tostring turns nil into text, so a
    // failed answer reads "true nil".
    void SetUp() override {
        KivoServicesFixture::SetUp();
        // The flag is static and outlives a test, so it is cleared on both sides of every run.
        UIHelper::translateing = false;
        luab::RegisterHostBindings(lua);
        uikit::RegisterUikitBindings(lua);
        FrameWork::RegisterUIBindings(lua);
        lua.DoString(R"(
            Heard = {}
            function Hear(failed, text) Heard[#Heard + 1] = tostring(failed) .. ' ' .. tostring(text) end
        )");
    }
    void TearDown() override {
        UIHelper::translateing = false;
        KivoServicesFixture::TearDown();
    }
    // An answer set whose first translation has `text`.
    static android::JavaValue Set(const std::string& text) {
        // The closures below capture the handle and the text by value, so the scripted object can
        // still answer after this function has returned.
        auto translation = kits::NewKitObject("com.qsk.sdk.translate.QSKTranslation");
        android::ObjectOf(translation)->Script("getText", [text](const std::vector<android::JavaValue>&) {
            return android::JavaValue(text);
        });
        auto set = kits::NewKitObject(kSetClass);
        android::ObjectOf(set)->Script(
            "getByIndex", [translation](const std::vector<android::JavaValue>&) { return translation; });
        return set;
    }
    // Reads the flag through Lua, which checks the binding along with the native value.
    bool Translating() { return lua.DoString("return UIHelper.translateing").at(0).AsBool(); }
    std::string Heard() { return lua.DoString("return table.concat(Heard, ';')").at(0).AsString(); }
    size_t Warnings(const std::string& text) {
        size_t n = 0;
        // The comparison adds 0 or 1, so a line counts when its whole text matches and its level
        // is warning.
        for (const auto& line : logs.Lines()) n += line.text == text && line.level == spdlog::level::warn;
        return n;
    }

    luab::State lua;
};

TEST_F(UIHelperTranslateTest, AnswersReachTheCallbackOnALaterFrame) {
    // An empty translation is heard exactly like a failure, "true nil" with one warning, although
    // the kit itself reported success.
    struct Case {
        const char* name;
        android::JavaValue set;  // null: the kit fails
        const char* heard;
        size_t failWarnings;  // the kit's failure warns too
    };
    auto exception = kits::MakeException({"9", "TR-9", std::nullopt, ""});
    const Case cases[] = {{"success", Set("Hello"), "false Hello", 0},
                          {"empty text", Set(""), "true nil", 1},
                          {"failure", android::JavaValue(android::JavaRef{}), "true nil", 1}};
    for (const auto& c : cases) {
        lua.DoString("Heard = {}");
        // The log keeps growing over the loop, so the check below compares with this earlier
        // count.
        const size_t warnedBefore = Warnings("Translate Fail!");
        if (android::IsNull(c.set))
            KitFake::Script(kTranslator, "translateText",
                            Answer::Call("onFailed", {exception, kits::MakeList({})},
                                         {kits::ExceptionClass, "java.util.List"}));
        else
            KitFake::Script(kTranslator, "translateText", Answer::Call("onTranslated", {c.set}, {kSetClass}));
        lua.DoString("UIHelper.TranslateEx('Bonjour', 'en', Hear)");
        // Before a frame is pumped the flag is up and nothing was heard, which proves the answer
        // is not delivered inside the call.
        EXPECT_TRUE(Translating()) << c.name;
        EXPECT_EQ(Heard(), "") << c.name;
        driver->PumpFrames(1);
        EXPECT_EQ(Heard(), c.heard) << c.name;
        EXPECT_FALSE(Translating()) << c.name;
        EXPECT_EQ(Warnings("Translate Fail!") - warnedBefore, c.failWarnings) << c.name;
    }
    // The prepared translator was aimed at the target language each time.
    const auto targets = Calls(kTranslator, "setTargetLanguage");
    // Three cases make three calls. The assertion stops the test before the index below could run
    // past the end.
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[0].args, std::vector<android::JavaValue>{Str("en")});
}

TEST_F(UIHelperTranslateTest, TheTwoLanguageTranslatorNeverAnswers) {
    // An answer is armed on purpose: silence then comes from Translate not asking the kit, which
    // the empty call list confirms.
    KitFake::Script(kTranslator, "translateText", Answer::Call("onTranslated", {Set("Hello")}, {kSetClass}));
    lua.DoString("UIHelper.Translate('Bonjour', 'en', Hear, nil)");
    lua.DoString("UIHelper.Translate('Bonjour', 'en', nil, nil)");
    // Three frames are more than the single one TranslateEx needs to deliver, so a late answer
    // would show up here.
    driver->PumpFrames(3);
    EXPECT_EQ(Heard(), "");
    EXPECT_FALSE(Translating());
    EXPECT_TRUE(Calls(kTranslator, "translateText").empty());
}

}  // namespace
}  // namespace uitest
