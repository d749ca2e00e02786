// The login scene before any script runs: the built-in panel, the store
// build's expansion-archive checks with their tips, the tip language and the
// downloaded opening background.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "AppFixture.h"
#include "app/AppStart.h"
#include "app/LumaraApp.h"
#include "app/RefrenceObjects.h"
#include "platform/android/JavaObject.h"
#include "platform/host/Preferences.h"
#include "framework/ActivityBridge.h"
#include "services/Permission.h"
#include "support/BundleBuilder.h"
#include "platform/uikit/UIEventCamera.h"
#include "platform/uikit/UIEventListener.h"
#include "platform/uikit/UILabel.h"
#include "ui/UIPanelBase.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

// The app's activity as the store build asks it: permissions, the
// expansion archive's readability and presence, its download, the settings
// page. The answers are the test's to set.
class ScriptedActivity : public android::JavaObject {
public:
    // The lambdas hold this and read the flags when they are called, so a test can change an
    // answer between two steps of one run.
    explicit ScriptedActivity(const std::string& packageFolder)
        : JavaObject("com.tovira.lumara.MainActivity"), m_files(packageFolder, "") {
        Define("checkSelfPermission", [this](const auto&) { return android::JavaValue(granted.load()); });
        // Returns at once with no answer. As with FetchObb below, the result comes later, when the
        // test calls the matching result function itself.
        Define("requestPermissions", [](const auto&) { return android::JavaValue(); });
        Define("shouldShowRequestPermissionRationale",
               [this](const auto&) { return android::JavaValue(rationale.load()); });
        Define("ReadObbFileNeedPermissionTest",
               [this](const auto&) { return android::JavaValue(readable.load()); });
        Define("GotoSetting", [](const auto&) { return android::JavaValue(); });
        Define("CheckObbExit", [this](const auto&) { return android::JavaValue(present.load()); });
        Define("FetchObb", [](const auto&) { return android::JavaValue(); });
        Define("getObbFilePath",
               [](const auto&) { return android::JavaValue(std::string("/nowhere/main.obb")); });
        // Packaged files come from the package folder, as the runner's activity serves them.
        Define("ReadFile", [this](const auto& args) { return m_files.Call("ReadFile", args); });
    }
    // With these defaults a store build stops at the permission tip: the archive is not readable
    // and the permission is not granted. Tests that need another path set the flags before Start.
    std::atomic<bool> granted{false};
    std::atomic<bool> rationale{true};
    std::atomic<bool> readable{false};
    std::atomic<bool> present{false};

private:
    android::FakeActivity m_files;
};

// English and simplified Chinese texts of the tip keys, the second language
// without "UI_20190909_0011".
nlohmann::json TextSet(int language, const std::string& tag, bool withCancel = true) {
    // Each text is the tag joined to its key, such as "en:Permission_0001", so a label shows both
    // which set and which key it came from.
    nlohmann::json items = nlohmann::json::array();
    for (const char* key : {"Update_error_0005", "Selectbooks_UI_0018", "Permission_0001", "UI_20180910_0064",
                            "UI_20190322_0007", "UI_20190909_0011"}) {
        if (!withCancel && std::string(key) == "UI_20190909_0011") continue;
        items.push_back({{"key", key}, {"value", tag + ":" + key}});
    }
    return {{"language", language}, {"languageItems", items}};
}

class LoginSceneTest : public AppFixture {
protected:
    // The base set-up comes first because the activity takes its package folder from the host.
    // Clearing the bridge before registering drops objects left by an earlier test.
    void SetUp() override {
        AppFixture::SetUp();
        android::JavaBridge::Clear();
        activity = std::make_shared<ScriptedActivity>(Host().Settings().device.streamingAssetsPath);
        android::JavaBridge::RegisterObject(android::JavaBridge::CurrentActivityName, activity);
    }

    // The first scene with the whole login panel: the tip panel below it
    // (hidden), its labels and buttons, and the text sets.
    static nlohmann::json Scene(const nlohmann::json& appConfig) {
        auto scene = FirstScene(appConfig);
        // Taken by reference, so the additions below land in the returned scene. It relies on
        // FirstScene listing the login panel as its second object.
        auto& panel = scene["objects"][1];
        panel["components"].push_back({{"type", "RefrenceObjects"},
                                       {"TipsPanel", {{"ref", "TipPanel"}}},
                                       {"lanagues",
                                        {{{"language", 10}, {"config", TextSet(10, "en")}},
                                         {{"language", 40}, {"config", TextSet(40, "zh", false)}}}}});
        // An entry with a component gives that component, and one without gives the object itself.
        // That is why labels are later asked for as UILabel and buttons as SceneObject.
        auto labelRef = [](const char* key, const char* path) {
            return nlohmann::json{{"key", key}, {"ref", path}, {"component", "UILabel"}};
        };
        // The reference paths start with "TipPanel" even though the component sits on that very
        // object, so they are not relative to the component's owner.
        panel["children"].push_back(
            {{"name", "TipPanel"},
             {"active", false},
             {"components",
              {{{"type", "UIPanelBase"},
                {"RefObjects",
                 {labelRef("Txt_Content", "TipPanel/Txt_Content"),
                  labelRef("Txt_Confirm", "TipPanel/Btn_Confirm/Txt_Confirm"),
                  labelRef("Txt_Cancel", "TipPanel/Btn_Cancel/Txt_Cancel"),
                  {{"key", "Btn_Confirm"}, {"ref", "TipPanel/Btn_Confirm"}},
                  {{"key", "Btn_Cancel"}, {"ref", "TipPanel/Btn_Cancel"}}}}}}},
             {"children",
              {{{"name", "Txt_Content"}, {"components", {{{"type", "UILabel"}}}}},
               {{"name", "Btn_Confirm"},
                {"children", {{{"name", "Txt_Confirm"}, {"components", {{{"type", "UILabel"}}}}}}}},
               {{"name", "Btn_Cancel"},
                {"children", {{{"name", "Txt_Cancel"}, {"components", {{{"type", "UILabel"}}}}}}}}}}});
        return scene;
    }
    // The default 3 is the store build, which runs the archive checks; 0 is used where they must
    // not run. A failing ASSERT in this helper leaves only the helper, and the calling test goes
    // on.
    void Start(int buildtype = 3) {
        Host().RegisterScene("Launch", Scene({{"buildtype", buildtype}}));
        ASSERT_TRUE(FrameWork::AppStart::StartFromFirstScene(Host()));
    }
    // Usable only after a successful Start: the cast is unchecked and the scene pointer is
    // dereferenced directly.
    Lumara::LoginSence& Login() { return *static_cast<Lumara::LumaraApp*>(App())->_Scene; }
    // The panel pointer may still be null when no tip was needed, which counts as not shown.
    bool TipShown() { return Login().mTipPanel && Login().mTipPanel->Object()->ActiveSelf(); }
    std::string Label(const std::shared_ptr<uikit::UILabel>& label) {
        return label ? label->text() : "<none>";
    }
    void Click(const host::ObjectPtr& button) {
        // The click is sent straight to the object with no pointer position involved, so the
        // listener must already be attached, which showing the tip does.
        ASSERT_TRUE(button->GetComponent<uikit::UIEventListener>());
        uikit::UIEventCamera::Notify(button.get(), "OnClick");
    }
    // The delegate is set only once the checks let the start go on, so a null delegate means the
    // login scene is still waiting at a tip.
    bool StartUpBegan() { return App()->AppDelegate != nullptr; }
    size_t Calls(const char* method) { return activity->CallCount(method); }

    std::shared_ptr<ScriptedActivity> activity;
};

TEST_F(LoginSceneTest, PanelShowsItsBottomAreaAndOtherBuildsCheckNothing) {
    Start(0);
    EXPECT_TRUE(Host().Find("DefaultLoginPanle")->FindChild("BottomArea")->ActiveSelf());
    EXPECT_EQ(Login().FrontLine.get(), Host().Find("DefaultLoginPanle")->FindChild("ForgroundLine"));
    EXPECT_TRUE(StartUpBegan());
    // No permission or archive question (the kit bridge's activity listener
    // is installed when the application object is made).
    size_t questions = 0;
    for (const auto& call : activity->Calls()) questions += call.method != "setActivityListener";
    EXPECT_EQ(questions, 0u);
    ASSERT_TRUE(PumpUntilInit());
    EXPECT_EQ(Login().FrontLine->transform().localScale, glm::vec3(1.0f, 1.0f, 1.0f));
}

TEST_F(LoginSceneTest, StoreBuildWithAReadableArchiveGoesOnAtOnce) {
    // Readability is asked first and a yes ends the checks, which is why the permission is never
    // queried even though it is not granted here.
    activity->readable = true;
    Start();
    EXPECT_FALSE(TipShown());
    EXPECT_TRUE(StartUpBegan());
    EXPECT_EQ(Calls("ReadObbFileNeedPermissionTest"), 1u);
    EXPECT_EQ(Calls("checkSelfPermission"), 0u);
}

TEST_F(LoginSceneTest, StoreBuildFetchesAMissingArchiveAndChecksAgain) {
    // Permission is there, but the archive is neither readable nor present, so the tip offers the
    // download instead of asking for the permission.
    activity->granted = true;
    Start();
    EXPECT_FALSE(StartUpBegan());
    ASSERT_TRUE(TipShown());
    EXPECT_EQ(Label(Login().ContentLabel), "en:Update_error_0005");
    EXPECT_EQ(Label(Login().Tex_Confirm), "en:Selectbooks_UI_0018");
    EXPECT_EQ(Label(Login().Tex_Cancel), "en:UI_20190909_0011");

    Click(Login().ConfirmGo);
    EXPECT_FALSE(TipShown());
    EXPECT_EQ(Calls("FetchObb"), 1u);
    // Start made the first presence check and this result triggers the second. The archive is
    // still absent, so the same tip comes back.
    FrameWork::ActivityBridge::OnFetchObbResult(-1);  // still not there: the tip returns
    EXPECT_TRUE(TipShown());
    EXPECT_EQ(Calls("CheckObbExit"), 2u);
    FrameWork::ActivityBridge::OnFetchObbResult(5);  // a result with no fetch running reaches nobody
    EXPECT_EQ(Calls("CheckObbExit"), 2u);

    // The tip shown again answers its new callbacks only, once.
    EXPECT_EQ(uikit::UIEventListener::Get(*Login().ConfirmGo)->onClick.Size(), 1u);
    // One more fetch brings the count to 2. A callback left over from the first showing would have
    // made it 3.
    Click(Login().ConfirmGo);
    EXPECT_EQ(Calls("FetchObb"), 2u);
    // Set before the result is delivered, because the presence check runs inside that call. This
    // third check finds the archive and the start goes on.
    activity->present = true;
    FrameWork::ActivityBridge::OnFetchObbResult(0);
    EXPECT_EQ(Calls("CheckObbExit"), 3u);
    EXPECT_TRUE(StartUpBegan());
}

TEST_F(LoginSceneTest, StoreBuildPermissionTip) {
    struct Case {
        const char* name;
        int askedBefore;  // "RequestPhotoPermision" before the confirm
        bool rationale;
        bool answer;  // what the system answers, when asked
        bool asks;    // the system is asked
        bool settingsPage;
        bool goesOn;  // the archive check follows
    };
    // The rationale decides only when the permission was asked for before. Then a missing
    // explanation leads to the settings page, while with one the system is asked again.
    const Case cases[] = {
        {"first ask refused", 0, true, false, true, false, false},
        {"first ask granted", 0, true, true, true, false, true},
        {"asked before, explained", 1, true, true, true, false, true},
        {"asked before, no explanation", 1, false, false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a fresh host, so stored preferences and the earlier application do not
        // leak in. The activity object is shared by all cases, so it is registered again, its
        // calls are cleared and its flags are set anew.
        NewHost();
        android::JavaBridge::RegisterObject(android::JavaBridge::CurrentActivityName, activity);
        activity->ClearCalls();
        activity->granted = false;
        activity->present = true;
        activity->rationale = c.rationale;
        // For a first ask the key is left unset, which reads as 0, rather than being written as 0.
        if (c.askedBefore) Host().Prefs().SetInt("RequestPhotoPermision", c.askedBefore);
        Start();
        ASSERT_TRUE(TipShown());
        EXPECT_EQ(Label(Login().ContentLabel), "en:Permission_0001");
        EXPECT_EQ(Label(Login().Tex_Confirm), "en:UI_20180910_0064");
        Click(Login().ConfirmGo);
        // The confirm label changes with the click itself, before any answer arrives and also when
        // the settings page is opened.
        EXPECT_EQ(Label(Login().Tex_Confirm), "en:UI_20190322_0007");
        EXPECT_EQ(Calls("requestPermissions"), c.asks ? 1u : 0u);
        EXPECT_EQ(Calls("GotoSetting"), c.settingsPage ? 1u : 0u);
        // Delivers the system's answer by hand. In the settings case nothing was asked, so no
        // result may be sent.
        if (c.asks) FrameWork::Permission::OnRequestPermissionsResult(c.answer);
        // The ask is remembered in every case, after a refusal too, and 1 stays 1 when it was set
        // before.
        EXPECT_EQ(Host().Prefs().GetInt("RequestPhotoPermision", 0), 1);
        // Without a grant the tip stays up and the archive is not looked for. With one, the
        // archive is checked once and found, because present is true in all the cases.
        EXPECT_EQ(TipShown(), !c.goesOn);
        EXPECT_EQ(Calls("CheckObbExit"), c.goesOn ? 1u : 0u);
        EXPECT_EQ(StartUpBegan(), c.goesOn);
    }
}

TEST_F(LoginSceneTest, CancelQuitsAndAGrantedPermissionAtConfirmGoesOn) {
    Start();
    ASSERT_TRUE(TipShown());
    Click(Login().CancelGO);
    EXPECT_FALSE(TipShown());
    EXPECT_TRUE(Host().App().quitRequested);

    NewHost();
    android::JavaBridge::RegisterObject(android::JavaBridge::CurrentActivityName, activity);
    activity->present = true;
    Start();
    // Start saw the permission refused and showed the tip. The confirm button looks at the
    // permission again before asking, so the new grant leads straight to the archive check, which
    // succeeds.
    activity->granted = true;  // granted in the system settings meanwhile
    Click(Login().ConfirmGo);
    EXPECT_FALSE(TipShown());
    EXPECT_TRUE(StartUpBegan());
}

TEST_F(LoginSceneTest, TipLanguageFollowsTheSystemLanguage) {
    struct Case {
        const char* system;
        const char* cancel;  // the cancel label of the permission tip
    };
    const Case cases[] = {
        {"Chinese", ""},  // simplified Chinese, whose set lacks the cancel key
        {"ChineseSimplified", ""},
        {"Swahili", "en:UI_20190909_0011"},
        {"French", "en:UI_20190909_0011"},  // supported, but no text set: English
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system);
        NewHost();
        android::JavaBridge::RegisterObject(android::JavaBridge::CurrentActivityName, activity);
        // Has to be set between making the host and starting, since the tip's language is already
        // chosen when Start returns.
        Host().Device().systemLanguage = c.system;
        Start();
        ASSERT_TRUE(TipShown());
        // English replaces a whole missing set, not a single missing key: the Chinese set has no
        // cancel text, and the label stays empty instead of turning English.
        EXPECT_EQ(Label(Login().Tex_Cancel), c.cancel);
        // True for both Chinese names, as rfind with position 0 matches only at the beginning of
        // the string.
        if (std::string(c.system).rfind("Chinese", 0) == 0) {
            EXPECT_EQ(Label(Login().ContentLabel), "zh:Permission_0001");
        }
    }
}

TEST_F(LoginSceneTest, DownloadedOpeningBackgroundReplacesTheBuiltInOne) {
    // Read once for both passes, so each new host must keep the same persistent data path for the
    // bundle to be found.
    const std::string bundle =
        Host().Settings().device.persistentDataPath + "/updata/art/ui/uires/openbg.bndl";
    // The first pass writes a bundle without the wanted template, which must leave the built-in
    // background active. The second overwrites it with one that has the template.
    for (bool withTemplate : {false, true}) {
        SCOPED_TRACE(withTemplate);
        NewHost();
        fs::create_directories(fs::path(bundle).parent_path());
        testsupport::BundleBuilder builder;
        if (withTemplate)
            builder.Add(Lumara::LoginSence::OpenBgTemplateName, R"({"name": "downloaded"})");
        else
            builder.Add("other.txt", "x");
        builder.Write(bundle);
        auto scene = FirstScene(nlohmann::json::object());
        scene["objects"].push_back({{"name", "OpenBgNode"}, {"children", {{{"name", "openbgprefab"}}}}});
        Host().RegisterScene("Launch", scene);
        ASSERT_TRUE(FrameWork::AppStart::StartFromFirstScene(Host()));
        auto builtin = Host().Find("OpenBgNode")->FindChild("openbgprefab");
        EXPECT_EQ(builtin->ActiveSelf(), !withTemplate);
        // The bundle is released once in both passes, so a bundle that lacks the template is not
        // left loaded.
        EXPECT_EQ(Host().Records().Count("bundle.unload"), 1u);
        EXPECT_EQ(Host().Records().OfKind("bundle.unload").front().detail, "false");  // its objects stay
        if (withTemplate) {
            auto* node = Host().Find("OpenBgNode").get();
            // The built-in background is switched off but not destroyed. It stays as child 0, and
            // the downloaded one is added behind it as child 1.
            ASSERT_EQ(node->transform().ChildCount(), 2u);
            auto* background = node->transform().GetChild(1);
            EXPECT_TRUE(background->ActiveSelf());
            EXPECT_EQ(background->transform().localPosition, glm::vec3(1.0f));
        }
    }
}

TEST_F(LoginSceneTest, RefObjectsAnswerByKeyAndTypeAndRefuseAWrongCast) {
    Start(0);
    // Build type 0 never shows the tip, so the panel is reached through its reference while
    // inactive, and its entries must still resolve.
    auto panel = Host().Find("DefaultLoginPanle")->GetComponent<Lumara::RefrenceObjects>()->TipsPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->GetRefObject<uikit::UILabel>("Txt_Content"));
    EXPECT_TRUE(panel->GetRefObject<host::SceneObject>("Btn_Cancel"));
    // An unknown key answers null, while a known key asked for with the wrong type throws. A
    // caller can therefore treat null as absent without hiding a mistaken type.
    EXPECT_EQ(panel->GetRefObject<host::SceneObject>("nothing"), nullptr);
    EXPECT_THROW(panel->GetRefObject<host::SceneObject>("Txt_Content"), std::runtime_error);
    EXPECT_THROW(panel->GetRefObject<uikit::UILabel>("Btn_Cancel"), std::runtime_error);
    EXPECT_THROW(panel->GetRefObject<FrameWork::UIPanelBase>("Txt_Content"), std::runtime_error);
    // The immediate form removes the object within this call, so the stored reference is already
    // dead at the next line and no frame has to pass.
    Host().DestroyImmediate(Host().Find("DefaultLoginPanle")->FindChild("TipPanel/Btn_Cancel"));
    EXPECT_EQ(panel->GetRefObject<host::SceneObject>("Btn_Cancel"), nullptr);  // gone counts as null
}

}  // namespace
}  // namespace apptest
