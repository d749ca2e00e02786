// The window framework's side of the toolkit's calls out: button sounds
// through the sound manager, the localisation dictionary from the data
// tables, the language id for the label's wrapper, and the scripts' event
// hooks let go when the VM closes.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "content/LocalDataManager.h"
#include "content/ResManagerFixture.h"
#include "content/TableFixture.h"
#include "framework/AppConst.h"
#include "platform/lua/State.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/UIButtonSound.h"
#include "platform/uikit/UIEventCamera.h"
#include "platform/uikit/UIEventScriptHooks.h"
#include "platform/uikit/UILabel.h"
#include "script/LuaManager.h"
#include "sound/SoundManager.h"
#include "ui/UIToolkitHooks.h"

namespace uitest {
namespace {

using FrameWork::LocalDataManager;
using FrameWork::UIToolkitHooks;
using tabletest::Code;
using tabletest::FILETYPE;
using uikit::ButtonSoundTrigger;
using uikit::Localization;

// Exercises the toolkit's static call-outs with the framework's hooks installed: each test
// triggers the toolkit, then reads back what reached the sound manager, the dictionary, the label
// or the event camera. Tables are built as bytes in memory and loaded by a real LocalDataManager
// before a language is chosen. The seams, the language id and the manager instances are static and
// outlive a test, so the fixture installs the hooks in SetUp and undoes the shared state in
// TearDown, while tests that register a SoundManager clear it themselves.
std::string Dictionary(std::initializer_list<std::pair<const char*, const char*>> rows) {
    tabletest::TableBytes b;
    // The count given to the header is two above the number of entries, so the two-entry English
    // dictionary passes 4.
    b.Header(static_cast<int32_t>(rows.size()) + 2,
             {{Code(FILETYPE::STRING), "key"}, {Code(FILETYPE::STRING), "text"}});
    // The cells follow one another in the column order declared above, key before text.
    for (const auto& [key, text] : rows) b.String(key).String(text);
    return b.Data();
}

class UIToolkitHooksTest : public contenttest::ResManagerFixture {
protected:
    // Install runs last, over a localisation state that has just been reset, so a language loaded
    // by one test does not carry over into the next.
    void SetUp() override {
        ResManagerFixture::SetUp();
        Localization::Reset();
        UIToolkitHooks::Install();
    }
    void TearDown() override {
        Localization::Reset();
        uikit::UIButtonSound::SetPlaySeam(nullptr);
        uikit::UILabel::currentLanguage = nullptr;
        FrameWork::AppConst::language = 10;
        // The instance was set from a raw pointer, so it is cleared before the shared pointer that
        // keeps the manager alive is let go.
        LocalDataManager::SetInstance(nullptr);
        data.reset();
        ResManagerFixture::TearDown();
    }
    void StartTables() {
        // The French entry is plain text on purpose: the file exists in the package but cannot be
        // parsed as a table, which is a different failure from a language with no file.
        Start(StandardPackage(),
              {{"csv/dictionary_english.bytes", Dictionary({{"hi", "Hello"}, {"bye", "Bye"}})},
               {"csv/dictionary_french.bytes", "not a dictionary"}});
        data = Host().CreateObject("Data")->AddComponent<LocalDataManager>();
        LocalDataManager::SetInstance(data.get());
        auto run = Run([this] { return data->Init(); });
        // ASSERT_EQ ends only this helper; the calling test carries on with the failure recorded.
        ASSERT_EQ(run.error, "");
    }
    // Collects the effect ids as text, in the order they were requested. The records are not
    // cleared here, so a later call returns the earlier effects too.
    std::vector<std::string> Effects() {
        std::vector<std::string> out;
        for (const auto& r : Host().Records().OfKind("sound"))
            if (r.what == "PlayEffect") out.push_back(r.detail);
        return out;
    }
    std::shared_ptr<LocalDataManager> data;
};

TEST_F(UIToolkitHooksTest, ButtonSoundsPlayTheirEffectThroughTheSoundManager) {
    auto sound = Host().CreateObject("App")->AddComponent<FrameWork::SoundManager>();
    FrameWork::SoundManager::SetInstance(sound.get());
    auto button = Host().CreateObject("Button");
    auto component = button->AddComponent<uikit::UIButtonSound>();
    component->soundID = 12;
    // OnPress and OnRelease share the event name "OnPress" and differ only in the value, true for
    // down and false for up.
    struct Case {
        ButtonSoundTrigger trigger;
        const char* event;
        uikit::UIEventValue value;
    } cases[] = {
        {ButtonSoundTrigger::OnClick, "OnClick", {}},     {ButtonSoundTrigger::OnMouseOver, "OnHover", true},
        {ButtonSoundTrigger::OnPress, "OnPress", true},   {ButtonSoundTrigger::OnRelease, "OnPress", false},
        {ButtonSoundTrigger::OnSelect, "OnSelect", true},
    };
    for (const auto& c : cases) {
        component->SetTrigger(c.trigger);
        component->OnUIEvent(c.event, c.value);
    }
    // The trigger is changed before each switch of the active state, so deactivating plays one
    // sound and reactivating plays one more.
    component->SetTrigger(ButtonSoundTrigger::OnDisable);
    button->SetActive(false);
    component->SetTrigger(ButtonSoundTrigger::OnEnable);
    button->SetActive(true);
    component->Play();
    // Five events, one disable, one enable and one direct Play make 8 effects, each with id 12.
    EXPECT_EQ(Effects(), std::vector<std::string>(8, "12"));
    EXPECT_TRUE(uikit::UIButtonSound::DefaultRecords().empty());  // never its own sound

    // With id 0 neither a direct Play nor a matching click adds an effect, and the toolkit does
    // not fall back on its own sound either.
    component->soundID = 0;
    component->Play();
    component->SetTrigger(ButtonSoundTrigger::OnClick);
    component->OnUIEvent("OnClick", {});
    EXPECT_EQ(Effects().size(), 8u);
    EXPECT_TRUE(uikit::UIButtonSound::DefaultRecords().empty());
    FrameWork::SoundManager::SetInstance(nullptr);
}

TEST_F(UIToolkitHooksTest, ALanguageLoadsItsDictionaryTableAsTheOnlyColumn) {
    StartTables();
    // Read before the language is set, because the log line checked below carries the frame number
    // of the load.
    const long long frame = Host().Time().frameCount;
    Localization::SetLanguage("English");
    EXPECT_EQ(Localization::language(), "English");
    EXPECT_EQ(Localization::knownLanguages(), std::vector<std::string>{"English"});
    EXPECT_EQ(Localization::languageIndex(), 0);
    EXPECT_TRUE(Localization::localizationHasBeenSet());
    // Each key maps to a list with one text per language, so a single loaded language gives lists
    // of one.
    EXPECT_EQ(Localization::dictionary().at("hi"), std::vector<std::string>{"Hello"});
    EXPECT_EQ(Localization::Get("bye"), "Bye");
    EXPECT_TRUE(logs.Contains("Load Dic Frame:" + std::to_string(frame)));

    // Merging into loaded languages is left to the toolkit's own loader.
    EXPECT_FALSE(UIToolkitHooks::LoadCSVWithLanguage("German", true));
    EXPECT_TRUE(UIToolkitHooks::LoadCSVWithLanguage("English", false));
}

TEST_F(UIToolkitHooksTest, ADictionaryThatCannotBeReadNamesItsTableAndKeepsThePreviousOne) {
    StartTables();
    Localization::SetLanguage("English");
    // Caught by hand rather than with EXPECT_THROW because the message has to name the table.
    try {
        Localization::SetLanguage("French");
        ADD_FAILURE() << "a damaged dictionary loaded";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("dictionary_french"), std::string::npos) << error.what();
    }
    EXPECT_EQ(Localization::language(), "English");
    EXPECT_EQ(Localization::Get("hi"), "Hello");
    EXPECT_THROW(Localization::SetLanguage("Klingon"), std::runtime_error);  // no such table
    // Still the two English keys, "hi" and "bye", after both failed switches.
    EXPECT_EQ(Localization::dictionary().size(), 2u);
}

TEST_F(UIToolkitHooksTest, TheLabelReadsTheFrameworkLanguage) {
    ASSERT_TRUE(uikit::UILabel::currentLanguage);
    // The value changes after the hooks were installed, so 41 comes back only if the function
    // reads it at each call.
    FrameWork::AppConst::language = 41;
    EXPECT_EQ(uikit::UILabel::currentLanguage(), 41);
}

TEST_F(UIToolkitHooksTest, TheScriptsEventHooksGoWhenTheirVMCloses) {
    auto lua = Host().CreateObject("Lua")->AddComponent<FrameWork::LuaManager>();
    UIToolkitHooks::HookLuaDispose(*lua);
    // This VM is separate from the manager's. Declared before fn, it is destroyed after it, so the
    // reference goes while its state still exists.
    luab::State state;
    state.Start();
    auto fn = state.DoString("return function() return false end")[0].AsRef();
    uikit::UIEventScriptHooks::SetFilter(fn);
    uikit::UIEventScriptHooks::SetPre(fn);
    // Establishes that events could be notified beforehand; otherwise the false expected after the
    // message would prove nothing.
    ASSERT_TRUE(uikit::UIEventCamera::canNotifyEvent());
    // The message is sent directly while the VM is still open, so it is the message that drops the
    // hooks, not the closing of the state.
    lua->ExecuteMsg(FrameWork::LuaManager::MSG_LuaDispos, std::any{});
    EXPECT_FALSE(uikit::UIEventCamera::canNotifyEvent());
    EXPECT_FALSE(uikit::UIEventScriptHooks::Filter().IsPresent());
    EXPECT_FALSE(uikit::UIEventScriptHooks::Pre().IsPresent());
    EXPECT_TRUE(uikit::UIEventCamera::preEventProcessed().Empty());
}

}  // namespace
}  // namespace uitest
