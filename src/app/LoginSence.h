#pragma once
#include <functional>
#include <memory>
#include <string>

#include "app/BaseScene.h"
#include "app/BuildLanagueConfig.h"
#include "app/IGameAppDelegate.h"

namespace FrameWork {
class UIPanelBase;
}  // namespace FrameWork
namespace uikit {
class UILabel;
}  // namespace uikit

namespace Lumara {

// The login scene object "Login" and the start-up delegate of the
// application object. On the first start it finds the built-in login panel
// and its progress bar, puts a downloaded opening background in place, makes
// sure on the store build that the expansion archive is readable and there
// (asking for the storage permission, fetching the archive, or quitting),
// then starts the framework; its finish step starts the Lua VM and the
// scripts' login module. Later entries reopen that module (restarting the
// VM), and Reset drives the soft restart.
class LoginSence : public FrameWork::BaseScene, public FrameWork::IGameAppDelegate {
public:
    using TipCallback = std::function<void()>;

    static constexpr const char* LoginSenceName = "Login";
    static constexpr const char* OpenBgABFilePath = "updata/art/ui/uires/openbg.bndl";
    static constexpr const char* OpenBgTemplateName =
        "assets/lumara/data/art/ui/uires/openbg/openbgprefab.prefab";
    static constexpr const char* RequestPhotoPermisionKey = "RequestPhotoPermision";
    // Set once the sound listener, the sound manager and the service hub are
    // set up (once per process).
    static inline bool InitWwised = false;

    LoginSence() : BaseScene(LoginSenceName, "", "") {}

    void InitScene() override;
    host::Routine InitSceneAsy() override;
    // Forgets every UI object, then the script's "LoginSence.UnLoad".
    void UnLoad() override;
    // Starts the soft restart on the application object's component.
    void Reset();

    void OnFrameWorkInitProcess(float value) override;
    host::Routine OnBeginFrameWorkInit() override;
    host::Routine OnFinishFrameWorkInit() override;

    // The tip panel with the texts of these keys; a click on its buttons
    // calls `okCb` or `cancelCb` (each replaces the previous tip's).
    void ShowTip(const std::string& content, const std::string& oktext, const std::string& canceltext,
                 TipCallback okCb, TipCallback cancelCb);
    void HideTip();
    // Shows the tip panel with the confirm label set to the text of `key`.
    void SetConfiremkey(const std::string& key);

    // Restarts the VM when it runs (else starts it), requires the login
    // modules and calls "LoginSence.Init"(info); failures are reported, not
    // raised.
    static void OpenLuaVM(const luab::Value& info);
    static void InitLuaVM();

    std::shared_ptr<FrameWork::UIPanelBase> mDefaultPanle;
    host::ObjectPtr FrontLine;
    std::shared_ptr<FrameWork::UIPanelBase> mTipPanel;
    std::shared_ptr<uikit::UILabel> ContentLabel;
    std::shared_ptr<uikit::UILabel> Tex_Confirm;
    std::shared_ptr<uikit::UILabel> Tex_Cancel;
    host::ObjectPtr ConfirmGo;
    host::ObjectPtr CancelGO;
    std::shared_ptr<BuildLanagueConfig> defaultTipsLan;

private:
    // The click handler a tip button got from the last showing.
    struct TipClick {
        std::weak_ptr<host::SceneObject> button;
        int handler = 0;
    };
    TipClick mConfirmClick;
    TipClick mCancelClick;

    std::shared_ptr<LoginSence> Self();
    static void FindUIRoot();
    void InitUI();
    void InstallOpenBackground();
    void AfterCheckObb();
    void CheckZipFileExists();
    void OnFetchObb(int code);
    void RequestReadExPermission(TipCallback ok, TipCallback fail);
    bool FindTipPanel();
    std::string TipText(const std::string& key) const;
    host::Routine AsyInitLuaFrameWork();
    host::Routine Resetyile();
};

}  // namespace Lumara
