#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/IGameAppDelegate.h"
#include "app/LuaApp.h"
#include "framework/IBaseManager.h"
#include "framework/InitMsg.h"
#include "platform/host/Asset.h"
#include "platform/host/Component.h"
#include "platform/host/LogType.h"

namespace FrameWork {

class FrameWorkConfig;

// The application object, a component of the persistent object "App": owns
// the ordered managers, runs the framework start-up and the frame loop, and
// forwards the application's pause, resume and quit notices.
class GameApp : public host::Component {
public:
    static constexpr const char* GameAppKey = "GameAPPKey";

    GameApp();
    ~GameApp() override;

    static GameApp* Instance() { return m_InstanceApp; }

    // Hooks the host's log, then starts the start-up routine.
    virtual void InitApp(std::shared_ptr<LuaApp> luaApp);
    // The start-up routine without the log hook.
    void InitGameFrameWork(std::shared_ptr<LuaApp> luapp);
    virtual void ConfigScene() {}
    virtual void OnBeginInitFrameWork() {}
    virtual void OnAfterInitFrameWork() {}
    virtual void OnFirstInstall(FrameWorkConfig& config);
    virtual void InitLuaVM();
    virtual host::Routine AsyInitLuaVM(std::function<void(float)> progress);
    virtual void ResetLuaVM();
    virtual void ResetLuaModule();
    // The frame step: the cross-thread fires first, then every manager.
    virtual void InUpdate(float time);
    virtual void Exit();
    virtual void Reset();
    virtual void OnFront();
    virtual void OnBack();
    virtual void OnProductItemDone();

    // Appends without checking for an existing entry.
    void AddManager(std::shared_ptr<IBaseManager> mgr);
    // The registered managers, in registration order.
    const std::vector<std::shared_ptr<IBaseManager>>& Managers() const { return _managers; }

    bool GameAppInit() const { return m_gameAppInit; }
    std::shared_ptr<IGameAppDelegate> AppDelegate;
    // The sound listener template, instantiated once by the login scene.
    std::shared_ptr<host::TemplateAsset> WwiseObject;
    float ProcessValue() const { return m_fProcessValue; }

    // Host notices: the frame, pause and resume, quit.
    void OnUpdate() override;
    void OnPause(bool paused) override;
    void OnQuit() override;
    void OnDestroy() override;

protected:
    host::Routine AsyInitGameFrameWork(std::shared_ptr<LuaApp> luaApp);
    // The catalogue start: AssetBundleRouting.AsyInit, its progress
    // increments going to the start-up progress.
    virtual host::Routine AsyInitCatalogue(std::function<void(float)> onProcess);
    // Creates, publishes and registers the managers, then starts them.
    host::Routine AsyInitModule();
    // Runs the Init routine of every manager registered so far to its end,
    // one after another, in registration order.
    host::Routine AsyInitManagers();
    // Adds to the start-up progress, capped at 0.5, and shows it.
    void OnProcessFrameWorkInternal(float delta);
    virtual void OnInitMsg(const InitMsg& msg);

    std::vector<std::shared_ptr<IBaseManager>> _managers;
    std::shared_ptr<LuaApp> m_luaAPP;

private:
    void OnLogMessage(const std::string& text, const std::string& stack, host::LogType type);
    void ReportManagerFailure(const std::shared_ptr<IBaseManager>& mgr, const char* call,
                              const std::string& what);

    static inline GameApp* m_InstanceApp = nullptr;
    bool m_gameAppInit = false;
    float m_fProcessValue = 0;
    int m_logHook = 0;
};

}  // namespace FrameWork
