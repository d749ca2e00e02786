#include "app/LoginSence.h"

#include "app/GameApp.h"
#include "app/LuaGameApp.h"
#include "app/SceneManager.h"
#include "platform/host/Host.h"
#include "ui/UIHelper.h"

namespace Lumara {

void LoginSence::InitScene() {
    auto& hostRef = host::Host::Current();
    if (auto root = hostRef.Find("UI Root"); root && !FrameWork::UIHelper::HasGlobalUIGo())
        FrameWork::UIHelper::GlobalUIGo = root;
    InitUI();
    AfterCheckObb();
}

void LoginSence::InitUI() {
    if (mDefaultPanle) return;
    mDefaultPanle = host::Host::Current().Find("DefaultLoginPanle");
    if (!mDefaultPanle) return;
    if (auto* bottom = mDefaultPanle->FindChild("BottomArea")) bottom->SetActive(true);
    if (auto* line = mDefaultPanle->FindChild("ForgroundLine")) FrontLine = line->shared_from_this();
}

void LoginSence::AfterCheckObb() {
    auto* app = FrameWork::GameApp::Instance();
    if (!app) return;
    if (app->GameAppInit()) return;  // reopening the Lua login module comes with the Lua host
    app->AppDelegate = std::static_pointer_cast<LoginSence>(shared_from_this());
    app->InitApp(std::make_shared<LuaGameApp>());
}

void LoginSence::OnFrameWorkInitProcess(float value) {
    if (FrontLine && !FrontLine->IsDestroyed())
        FrontLine->transform().localScale = glm::vec3(value, 1.0f, 1.0f);
}

host::Routine LoginSence::OnBeginFrameWorkInit() {
    co_await host::WaitNextFrame{};
}

host::Routine LoginSence::OnFinishFrameWorkInit() {
    co_await AsyInitLuaFrameWork();
}

host::Routine LoginSence::AsyInitLuaFrameWork() {
    auto* app = FrameWork::GameApp::Instance();
    if (!InitWwised) {
        if (app && app->WwiseObject) {
            auto& hostRef = host::Host::Current();
            auto listener = hostRef.Instantiate(*app->WwiseObject);
            listener->SetName("AKAudioListener");
            hostRef.DontDestroyOnLoad(listener.get());
        }
        InitWwised = true;
    }
    if (auto* scenes = FrameWork::SceneManager::Instance())
        scenes->AddCurScene(std::static_pointer_cast<LoginSence>(shared_from_this()));
    if (app) co_await app->AsyInitLuaVM([this](float value) { OnFrameWorkInitProcess(value); });
    co_await host::WaitNextFrame{};  // "Game/UI/Login/LoginView"
    co_await host::WaitNextFrame{};  // "Game/LoginSence"
    OnFrameWorkInitProcess(0.9f);
    co_await host::WaitNextFrame{};
    OnFrameWorkInitProcess(1.0f);
}

}  // namespace Lumara
