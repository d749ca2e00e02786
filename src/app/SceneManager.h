#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/BaseScene.h"
#include "app/LoadMode.h"
#include "framework/ManagerInstance.h"
#include "framework/JournaledManager.h"
#include "platform/host/AsyncOperation.h"
#include "platform/graphics/Camera.h"
#include "platform/host/Scene.h"
#include "platform/lua/Ref.h"
#include "platform/lua/Value.h"
#include "script/LuaCallBackList.h"

namespace FrameWork {

using LoadSceneProgressChanged = std::function<void(float progress)>;
using LoadSceneComplete = std::function<void()>;

// The registry of scene objects and the scene switch: loads the host scene
// of a registered object (asynchronously with the loading indicator and
// progress reports, or synchronously), unloads the scene objects it
// replaces and runs the new one's set-up chain. One switch at a time: a
// request while one runs is dropped (asynchronous) or refused
// (synchronous). Main thread only.
class SceneManager : public JournaledManager, public ManagerInstance<SceneManager> {
public:
    static constexpr const char* MSG_SCENEONLOAD = "MSG_SCENEONLOAD";
    static constexpr float sceneProgressWeight = 0.6f;
    static constexpr float sceneProgressEps = 1e-9f;
    // The indicator tag of a switch.
    static constexpr const char* LoadingTag = "LoadSceneAsyCor";

    SceneManager();

    // Empties the Lua listener lists whenever the VM closes; one frame.
    host::Routine Init() override;
    // Reports a change of the host's load progress.
    void InUpdate(float time) override;

    // Appends to the registry (no duplicate check) and returns the argument.
    std::shared_ptr<BaseScene> AddSceneInfo(std::shared_ptr<BaseScene> sence);
    // The first registered object of that exact name, or null.
    std::shared_ptr<BaseScene> GetSceneInfo(const std::string& name) const;
    void AddCurScene(std::shared_ptr<BaseScene> scene);

    // Nothing for the name held in CurSence or a name not registered.
    void LoadSceneAsy(const std::string& sceneName, luab::Value args = {},
                      host::LoadSceneMode mode = host::LoadSceneMode::Single);
    // Dropped while a switch runs.
    void LoadSceneAsy(std::shared_ptr<BaseScene> scene, luab::Value agrs,
                      host::LoadSceneMode mode = host::LoadSceneMode::Single);
    // False while a switch runs, for a name not registered, or when the host
    // cannot load the scene.
    bool LoadScene(const std::string& sceneName, luab::Value args = {},
                   host::LoadSceneMode mode = host::LoadSceneMode::Single);
    bool LoadScene(std::shared_ptr<BaseScene> scene, luab::Value agrs,
                   host::LoadSceneMode mode = host::LoadSceneMode::Single);
    bool UnLoadScene(const std::string& sceneName);
    bool UnLoadScene(std::shared_ptr<BaseScene> scene);
    host::Routine UnLoadSceneCor(std::shared_ptr<BaseScene> scene);

    bool IsLoading() const { return bOnLoad; }
    float GetProgress() const { return CombinedProgress(mSceneProgress, mResProgress); }
    // host scene progress x 0.6 + the scripts' progress x (1 - 0.6), in
    // single precision: the second weight is 0.39999998, so both parts at 1
    // give exactly 1.
    static float CombinedProgress(float sceneProgress, float resProgress);
    const std::shared_ptr<host::AsyncOperation>& GetAsync() const { return async; }
    void SetResProgress(float progress);
    void ResetSceneProgress();

    void AddSceneProgressListener(luab::Ref func, luab::Ref table);
    void RemoveSceneProgressListener(luab::Ref func, luab::Ref table);
    void AddLoadSceneCompleteListener(luab::Ref func, luab::Ref table);
    void RemoveLoadSceneCompleteListener(luab::Ref func, luab::Ref table);
    void AddLoadSceneBeginListener(luab::Ref func, luab::Ref table);
    void RemoveLoadSceneBeginListener(luab::Ref func, luab::Ref table);
    void AddSceneProgressListener(LoadSceneProgressChanged callback);
    void RemoveSceneProgressListener(const LoadSceneProgressChanged& callback);
    void AddLoadSceneCompleteListener(LoadSceneComplete callback);
    void RemoveLoadSceneCompleteListener(const LoadSceneComplete& callback);
    void AddLoadSceneBeginListener(LoadSceneComplete callback);
    void RemoveLoadSceneBeginListener(const LoadSceneComplete& callback);

    // Hooks the host's scene-loaded notice; each call adds one more hook.
    void RegisterSceneChangeEvent();

    const std::vector<std::shared_ptr<BaseScene>>& SceneInfos() const { return _Sence; }
    const std::vector<std::shared_ptr<BaseScene>>& CurScenes() const { return _CurScene; }

    std::shared_ptr<host::Camera> SenceCamera;
    std::shared_ptr<host::Camera> LastSceneCamera;
    LoadMode loadmode = LoadMode::ASY;
    std::string LoadSceneName;
    std::vector<LoadSceneProgressChanged> SceneProgressChangedEvent;
    std::vector<LoadSceneComplete> LoadSceneCompleteEvent;
    std::vector<LoadSceneComplete> LoadSceneBeginEvent;
    // Maintained by the scripts; CurSence blocks an asynchronous switch to
    // the scene of that name.
    std::optional<std::string> CurSence;
    std::optional<std::string> LastScene;

    void OnDestroy() override;

private:
    host::Routine LoadSceneAsyCor(std::shared_ptr<BaseScene> scene, luab::Value args,
                                  host::LoadSceneMode mode);
    host::Routine RunSceneChain(std::shared_ptr<BaseScene> scene);
    void OnEngineSceneLoad(host::Scene& scene, host::LoadSceneMode mode);
    void OnSceneLoadAsy(const std::shared_ptr<BaseScene>& scene, host::LoadSceneMode mode);
    void OnSceneLoad(const std::shared_ptr<BaseScene>& scene, host::LoadSceneMode mode);
    void UnLoadScenes();
    void Broadcast();
    void BroadcastComplete();
    void BroadcastBegin();
    // Ends a switch that cannot go on: the flag, the indicator, a report.
    void FailSwitch(const std::string& reason);
    static void ShowLoading(bool show);

    bool bOnLoad = false;
    std::vector<std::shared_ptr<BaseScene>> _Sence;
    std::vector<std::shared_ptr<BaseScene>> _CurScene;
    float mSceneProgress = 0;
    float mResProgress = 0;
    LuaCallBackList mLoadCompleteLuaCallBacks;
    LuaCallBackList mProgressChangedLuaCallBacks;
    LuaCallBackList mLoadSceneBeginCallBacks;
    std::shared_ptr<host::AsyncOperation> async;

    // The host scene the running switch waits for, and whether its notice
    // has been acted on.
    std::string m_awaitedScene;
    bool m_awaitedArrived = false;
    std::shared_ptr<BaseCommonCallFun> m_onLuaDispose;
    std::vector<int> m_sceneLoadedHooks;
    host::Host* m_host = nullptr;
};

}  // namespace FrameWork
