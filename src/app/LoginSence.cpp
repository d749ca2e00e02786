/*
 * Drives the login scene through first start, later entry and soft restart. On a first start the
 * scene passes the storage and archive checks, makes itself the application's delegate and hands
 * over to GameApp, which calls back for progress and for the finish step that loads the scripts.
 * Once the framework is up, InitSceneAsy, or InitScene outside the store build, reopens the
 * scripts through OpenLuaVM instead. Tip callbacks hold the scene weakly because they can outlive
 * it, while the finish and restart routines hold it strongly until they end.
 */
#include "app/LoginSence.h"

#include <filesystem>

#include <fmt/format.h>

#include "app/GameApp.h"
#include "app/LuaGameApp.h"
#include "app/ObbHelper.h"
#include "app/RefrenceObjects.h"
#include "app/SceneManager.h"
#include "app/UtilApp.h"
#include "app/WaitForFrameCount.h"
#include "framework/FrameWorkConfig.h"
#include "framework/GameConfig.h"
#include "framework/LMDebuger.h"
#include "framework/PathTool.h"
#include "framework/Util.h"
#include "platform/host/AssetBundle.h"
#include "platform/host/Host.h"
#include "platform/host/Preferences.h"
#include "script/LuaManager.h"
#include "framework/ActivityBridge.h"
#include "services/Permission.h"
#include "services/SDKManager.h"
#include "sound/SoundManager.h"
#include "sound/WwisePlayer.h"
#include "sound/WwiseSoundResManager.h"
#include "platform/uikit/UIEventListener.h"
#include "ui/UIHelper.h"
#include "platform/uikit/UILabel.h"
#include "ui/UIPanelBase.h"

namespace Lumara {

using FrameWork::GameApp;
using FrameWork::LuaManager;
using FrameWork::Util;
using FrameWork::UtilApp;

namespace {

constexpr const char* kLoginView = "Game/UI/Login/LoginView";
constexpr const char* kLoginModule = "Game/LoginSence";
constexpr const char* kLoginInit = "LoginSence.Init";

// Turns a missing Lua host into an exception, so callers can use the result directly. OpenLuaVM
// catches and reports it; the start-up and restart routines let it pass when they call this
// themselves.
FrameWork::LuaManager& Lua() {
    auto* lua = LuaManager::Instance();
    if (!lua) throw std::logic_error("Failed to open the Lua login module: there is no Lua host.");
    return *lua;
}

GameApp& App() {
    auto* app = GameApp::Instance();
    if (!app) throw std::logic_error("Failed to run the login scene: there is no application object.");
    return *app;
}

// "LoginSence.Init"(info), when the scripts define it.
void CallLoginInit(const luab::Value& info) {
    luab::Ref init = Lua().GetLuaFun(kLoginInit);
    if (!init.IsFunction()) return;
    try {
        init.Call({info});
    } catch (...) {
        // The rethrow skips the release below, so the reference is given back here as well. The
        // error then reaches the handler in OpenLuaVM.
        init.Release();
        throw;
    }
    init.Release();
}

// The scripts' window manager closes every window, in a VM that is on its
// way out: what it raises is reported and goes no further.
void CloseAllWindowsBeforeRestart() {
    try {
        UtilApp::CallMethod("uiManager", "CloseAll");
    } catch (const std::exception& e) {
        const std::string text =
            std::string("Failed to close the windows before the VM restart: ") + e.what();
        FrameWork::LMDebuger::LogError(text, FrameWork::LoggeTag::FRAMEWORK);
        Util::LogFirebaseException(text);
    }
}

}  // namespace

// Needs the scene to be owned by a shared pointer already; shared_from_this throws otherwise, so
// this cannot be used in the constructor.
std::shared_ptr<LoginSence> LoginSence::Self() {
    return std::static_pointer_cast<LoginSence>(shared_from_this());
}

void LoginSence::FindUIRoot() {
    if (auto root = host::Host::Current().Find("UI Root"); root && !FrameWork::UIHelper::HasGlobalUIGo())
        FrameWork::UIHelper::GlobalUIGo = root;
}

// ---------------------------------------------------------------- set-up

void LoginSence::InitScene() {
    FindUIRoot();
    InitUI();
    const auto* config = FrameWork::GameConfig::Config();
    if (config && config->buildtype == FrameWork::ApkBuildType::GoolgePlay) {
        // The store build re-entered after the start-up reopens nothing here.
        if (App().GameAppInit()) return;
        // Three cases: a readable archive starts the framework at once, a held storage permission
        // leads to the presence check, and otherwise the user is asked first. Cancelling that
        // request quits the game.
        if (ObbHelper::CheckObbPermision()) {
            AfterCheckObb();
        } else if (FrameWork::Permission::CheckPermisson(FrameWork::Permission::Storage)) {
            CheckZipFileExists();
        } else {
            std::weak_ptr<LoginSence> weak = Self();
            RequestReadExPermission(
                [weak] {
                    if (auto self = weak.lock()) self->CheckZipFileExists();
                },
                [] { FrameWork::UIHelper::QuitGame(); });
        }
        return;
    }
    // Other builds, and a start without a configuration, skip the archive checks.
    AfterCheckObb();
}

void LoginSence::InitUI() {
    // UnLoad clears this pointer, so the next entry looks the panel up again. A panel that is not
    // found is no error: the progress bar stays null and OnFrameWorkInitProcess passes over it.
    if (mDefaultPanle) return;
    auto panel = host::Host::Current().Find("DefaultLoginPanle");
    if (!panel) return;
    mDefaultPanle = panel->GetComponent<FrameWork::UIPanelBase>();
    if (!mDefaultPanle) {
        FrameWork::LMDebuger::LogWarning("The login panel 'DefaultLoginPanle' has no UIPanelBase.",
                                         FrameWork::LoggeTag::FRAMEWORK);
        return;
    }
    if (auto bottom = mDefaultPanle->GetRefObject<host::SceneObject>("BottomArea")) bottom->SetActive(true);
    FrontLine = mDefaultPanle->GetRefObject<host::SceneObject>("ForgroundLine");
    try {
        InstallOpenBackground();
    } catch (...) {
        // The built-in background stays.
    }
}

void LoginSence::InstallOpenBackground() {
    auto& hostRef = host::Host::Current();
    const std::string path =
        FrameWork::PathTool::Combine(hostRef.Device().persistentDataPath, OpenBgABFilePath);
    // With an error code the check does not throw, so a path that cannot be examined counts as no
    // downloaded background.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return;
    auto bundle = host::AssetBundle::LoadFromFile(path);
    if (!bundle) return;
    if (auto tmpl = bundle->LoadAsset<host::TemplateAsset>(OpenBgTemplateName)) {
        // Looked up before the new background is created, so that the search cannot return the new
        // object instead.
        auto builtin = hostRef.Find("openbgprefab");
        auto node = hostRef.Find("OpenBgNode");
        if (auto background = hostRef.Instantiate(*tmpl, node.get())) {
            background->transform().localPosition = glm::vec3(1.0f);
            background->transform().localScale = glm::vec3(1.0f);
            background->SetActive(true);
            // Hidden only once the replacement exists; a failed load or instantiation therefore
            // leaves the built-in background visible.
            if (builtin) builtin->SetActive(false);
        }
    }
    bundle->Unload(false);
}

// The common end of all the checks. It either reopens the scripts or performs the first start,
// depending on whether the framework is already up.
void LoginSence::AfterCheckObb() {
    auto& app = App();
    if (app.GameAppInit()) {
        OpenLuaVM(args);
        if (!args.IsNil()) UtilApp::CallMethod("uiManager", "CloseAll");
        return;
    }
    // Must be set before InitApp, which starts the routine that reports to this delegate.
    app.AppDelegate = Self();
    app.InitApp(std::make_shared<LuaGameApp>());
}

// Forms a loop with OnFetchObb: no archive shows the tip, confirming starts a fetch, and the
// fetch's answer comes back here. A failed fetch thus shows the tip again, until the archive is
// present or the user quits.
void LoginSence::CheckZipFileExists() {
    if (FrameWork::ActivityBridge::CheckObbExit()) {
        AfterCheckObb();
        return;
    }
    std::weak_ptr<LoginSence> weak = Self();
    ShowTip(
        "Update_error_0005", "Selectbooks_UI_0018", "UI_20190909_0011",
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            self->HideTip();
            // Captures the weak reference and not the locked one, so a long fetch does not keep an
            // unloaded scene alive.
            FrameWork::ActivityBridge::FetchObb([weak](int code) {
                if (auto again = weak.lock()) again->OnFetchObb(code);
            });
        },
        [] { FrameWork::UIHelper::QuitGame(); });
}

void LoginSence::OnFetchObb(int /*code*/) {
    // The code says nothing the presence check does not.
    CheckZipFileExists();
}

// Calls `ok` at once when the permission is held. Otherwise the tip stays open over as many clicks
// as it takes, until the permission is granted or the user cancels.
void LoginSence::RequestReadExPermission(TipCallback ok, TipCallback fail) {
    using FrameWork::Permission;
    if (Permission::CheckPermisson(Permission::Storage)) {
        if (ok) ok();
        return;
    }
    std::weak_ptr<LoginSence> weak = Self();
    // `ok` runs even when the scene is gone, so it has to check for the scene itself, as the
    // callback from InitScene does.
    auto granted = [weak, ok] {
        if (auto self = weak.lock()) self->HideTip();
        if (ok) ok();
    };
    ShowTip(
        "Permission_0001", "UI_20180910_0064", "UI_20190909_0011",
        [weak, granted] {
            auto self = weak.lock();
            if (!self) return;
            // Tested again on each click, because the user may have granted the permission in the
            // system settings since the last one.
            if (Permission::CheckPermisson(Permission::Storage)) {
                granted();
                return;
            }
            self->SetConfiremkey("UI_20190322_0007");
            auto& prefs = host::Host::Current().Prefs();
            // Android gives no rationale both before the first request and after a permanent
            // refusal, so the stored flag tells the two apart. With 0 the system prompt is shown;
            // with 1 and a rationale it is shown again; with 1 and no rationale only the settings
            // page is left.
            if (prefs.GetInt(RequestPhotoPermisionKey, 0) == 0) {
                Permission::RequestPermisson(Permission::Storage, [granted](bool yes) {
                    auto& answerPrefs = host::Host::Current().Prefs();
                    // Stored for a refusal as well as a grant, and saved at once so that a later
                    // run also knows the prompt has been answered.
                    answerPrefs.SetInt(RequestPhotoPermisionKey, 1);
                    answerPrefs.Save();
                    if (yes) granted();
                });
            } else if (Permission::shouldShowRequestPermissionRationale(Permission::Storage)) {
                Permission::RequestPermisson(Permission::Storage, [granted](bool yes) {
                    if (yes) granted();
                });
            } else {
                Permission::GotoSetting();
            }
        },
        [weak, fail] {
            if (auto self = weak.lock()) self->HideTip();
            if (fail) fail();
        });
}

// ---------------------------------------------------------------- tips

bool LoginSence::FindTipPanel() {
    // Only success is remembered; after a failure the next call searches again. The labels and
    // buttons fetched below may be null, so their users test each one.
    if (mTipPanel) return true;
    auto panel = host::Host::Current().Find("DefaultLoginPanle");
    auto refs = panel ? panel->GetComponent<RefrenceObjects>() : nullptr;
    mTipPanel = refs ? refs->TipsPanel() : nullptr;
    if (!mTipPanel) {
        FrameWork::LMDebuger::LogError("The login panel has no tip panel.", FrameWork::LoggeTag::FRAMEWORK);
        return false;
    }
    ContentLabel = mTipPanel->GetRefObject<uikit::UILabel>("Txt_Content");
    Tex_Confirm = mTipPanel->GetRefObject<uikit::UILabel>("Txt_Confirm");
    ConfirmGo = mTipPanel->GetRefObject<host::SceneObject>("Btn_Confirm");
    Tex_Cancel = mTipPanel->GetRefObject<uikit::UILabel>("Txt_Cancel");
    CancelGO = mTipPanel->GetRefObject<host::SceneObject>("Btn_Cancel");
    // A language without texts of its own shows the English ones.
    defaultTipsLan = refs->GetLanagueConfig(ObbHelper::GetDefulatLanguage());
    if (!defaultTipsLan) defaultTipsLan = refs->GetLanagueConfig(SystemLanguage::English);
    return true;
}

// Gives an empty text when neither the device's language nor English has a table.
std::string LoginSence::TipText(const std::string& key) const {
    return defaultTipsLan ? defaultTipsLan->GetValue(key) : std::string();
}

void LoginSence::ShowTip(const std::string& content, const std::string& oktext, const std::string& canceltext,
                         TipCallback okCb, TipCallback cancelCb) {
    // Without a tip panel nothing is shown and neither callback will run.
    if (!FindTipPanel()) return;
    mTipPanel->Object()->SetActive(true);
    if (ContentLabel) ContentLabel->SetText(TipText(content));
    if (Tex_Confirm) Tex_Confirm->SetText(TipText(oktext));
    if (Tex_Cancel) Tex_Cancel->SetText(TipText(canceltext));
    // Each showing answers only its own callbacks: the handler of the
    // previous showing leaves the button's click list first.
    auto attach = [](const host::ObjectPtr& button, TipClick& click, TipCallback callback) {
        if (!button) return;
        auto& clicks = uikit::UIEventListener::Get(*button)->onClick;
        // A handler number belongs to the click list that issued it, so it is removed only if the
        // button is still the same object. After a reload the old weak pointer gives null or
        // another button, and the new list is left untouched.
        if (click.button.lock() == button) clicks.Remove(click.handler);
        click.button = button;
        click.handler = clicks.Add([callback = std::move(callback)](host::SceneObject*) {
            if (callback) callback();
        });
    };
    attach(ConfirmGo, mConfirmClick, std::move(okCb));
    attach(CancelGO, mCancelClick, std::move(cancelCb));
}

void LoginSence::HideTip() {
    if (mTipPanel && mTipPanel->Object()) mTipPanel->Object()->SetActive(false);
}

// Changes only the label: the handlers from the last ShowTip stay attached, so the relabelled
// button still runs the same step.
void LoginSence::SetConfiremkey(const std::string& key) {
    if (!FindTipPanel()) return;
    mTipPanel->Object()->SetActive(true);
    if (Tex_Confirm) Tex_Confirm->SetText(TipText(key));
}

// ---------------------------------------------------------------- start-up delegate

void LoginSence::OnFrameWorkInitProcess(float value) {
    // The pointer can outlive the host object, hence the second test. The value scales the width
    // alone: 0.5 gives a bar of half length and is recorded as "0.50".
    if (FrontLine && !FrontLine->IsDestroyed())
        FrontLine->transform().localScale = glm::vec3(value, 1.0f, 1.0f);
    // The bar is a plain object until the UI toolkit comes: what it was
    // asked to show is recorded, one entry a call.
    host::Host::Current().Records().Add("login", "progress", fmt::format("{:.2f}", value));
}

host::Routine LoginSence::OnBeginFrameWorkInit() {
    co_await host::WaitNextFrame{};
}

host::Routine LoginSence::OnFinishFrameWorkInit() {
    co_await AsyInitLuaFrameWork();
}

// Does the one-time sound and service set-up, then starts the VM and loads the scripts, moving the
// bar on to 0.9 and 1.0 at the end. Unlike OpenLuaVM it catches nothing, so a script error ends
// the routine.
host::Routine LoginSence::AsyInitLuaFrameWork() {
    auto self = Self();
    auto& app = App();
    if (!InitWwised) {
        auto& hostRef = host::Host::Current();
        if (app.WwiseObject) {
            auto listener = hostRef.Instantiate(*app.WwiseObject);
            listener->SetName("AKAudioListener");
            hostRef.DontDestroyOnLoad(listener.get());
        }
        if (auto* sound = FrameWork::SoundManager::Instance())
            sound->InitSoundManager(std::make_shared<FrameWork::WwisePlayer>(),
                                    std::make_shared<FrameWork::WwiseSoundResManager>());
        FrameWork::SDKManager::Init();
        // Set last, so an exception above leaves the set-up to be tried again. A missing listener
        // template or sound manager is merely passed over and does not hold the flag back.
        InitWwised = true;
    }
    if (auto* scenes = FrameWork::SceneManager::Instance()) scenes->AddCurScene(self);
    // Named before the co_await, not written inside it: g++ 12 destroys the
    // captures of a lambda (or the members of any aggregate temporary) built
    // in a co_await operand twice. Here that gave the scene's weak reference
    // back twice, and its control block was freed from inside the scene's
    // own destructor when the host tore it down.
    std::function<void(float)> onProcess = [weak = std::weak_ptr<LoginSence>(self)](float value) {
        if (auto alive = weak.lock()) alive->OnFrameWorkInitProcess(value);
    };
    co_await app.AsyInitLuaVM(std::move(onProcess));
    Lua().Require(kLoginView);
    // The waits between the loading steps let the host run frames, so the work is not all done in
    // a single one.
    co_await host::WaitNextFrame{};
    Lua().Require(kLoginModule);
    co_await host::WaitNextFrame{};
    OnFrameWorkInitProcess(0.9f);
    luab::Ref init = Lua().GetLuaFun(kLoginInit);
    co_await host::WaitNextFrame{};
    OnFrameWorkInitProcess(1.0f);
    if (init.IsFunction()) {
        // A first start passes nil, whereas the soft restart passes 200 through OpenLuaVM.
        init.Call({luab::Value()});
        init.Release();
    }
}

// ---------------------------------------------------------------- the Lua login module

void LoginSence::InitLuaVM() {
    if (Lua().IsLuaVMComplete())
        App().ResetLuaVM();
    else
        App().InitLuaVM();
}

// The steps depend on their order: the VM must be fresh before the modules are required, and the
// modules loaded before their Init is looked up. A failure skips the remaining steps. Only
// exceptions derived from std::exception are caught.
void LoginSence::OpenLuaVM(const luab::Value& info) {
    try {
        InitLuaVM();
        Lua().Require(kLoginView);
        Lua().Require(kLoginModule);
        CallLoginInit(info);
    } catch (const std::exception& e) {
        const std::string text = std::string("Exception LoginScene OpenLua VM:") + e.what();
        FrameWork::LMDebuger::LogError(text, FrameWork::LoggeTag::FRAMEWORK);
        Util::LogFirebaseException(text);
    }
}

host::Routine LoginSence::InitSceneAsy() {
    FindUIRoot();
    InitUI();
    // Has to run before OpenLuaVM replaces the VM, while the scripts that opened the windows are
    // still loaded.
    UtilApp::CallMethod("uiManager", "CloseAll");
    host::Host::Current().Log(host::LogType::Log, "初始化登陆场景  异步");
    co_await host::WaitNextFrame{};
    // A frame has passed since the first closing, so this one also reaches windows opened in the
    // meantime.
    if (!args.IsNil()) UtilApp::CallMethod("uiManager", "CloseAll");
    OpenLuaVM(args);
}

void LoginSence::UnLoad() {
    BaseScene::UnLoad();
    // InitUI and FindTipPanel take a non-null pointer as already found, so these must be cleared
    // or the next entry would go on using the old panel's objects.
    mDefaultPanle.reset();
    FrontLine.reset();
    mTipPanel.reset();
    ContentLabel.reset();
    Tex_Confirm.reset();
    Tex_Cancel.reset();
    ConfirmGo.reset();
    CancelGO.reset();
    defaultTipsLan.reset();
    UtilApp::CallMethod("LoginSence", "UnLoad", {luab::Value(SceneName())});
}

// ---------------------------------------------------------------- soft restart

void LoginSence::Reset() {
    // On the application object, so that the restart outlives scene changes.
    App().StartRoutine(Resetyile(), "Resetyile");
}

// Resets the Lua host before the application's managers, lets a frame pass, and only then builds
// the new VM. The strong reference keeps the scene alive across the waits, since the routine runs
// on the application object.
host::Routine LoginSence::Resetyile() {
    auto self = Self();
    co_await FrameWork::WaitForFrameCount::Frames(3);
    Lua().Reset();
    App().Reset();
    UtilApp::ClearMemory();
    co_await FrameWork::WaitForFrameCount::Frames(1);
    // The old VM has no source loader any more: a module it has yet to load
    // raises here. The restart must go on regardless, or no VM would be left.
    CloseAllWindowsBeforeRestart();
    // Failures are reported inside this call, so the routine still reaches its end after a script
    // error.
    OpenLuaVM(luab::Value(200));
    co_await FrameWork::WaitForFrameCount::Frames(1);
}

}  // namespace Lumara
