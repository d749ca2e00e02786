#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/BaseScene.h"
#include "framework/ManagerInstance.h"
#include "framework/StandInManager.h"
#include "platform/host/Scene.h"

namespace FrameWork {

// The registry of scene objects and the hook on the host's scene-loaded
// notice. Scene switching itself is not built yet.
class SceneManager : public StandInManager, public ManagerInstance<SceneManager> {
public:
    static constexpr const char* MSG_SCENEONLOAD = "MSG_SCENEONLOAD";

    SceneManager() : StandInManager("SceneManager") {}

    // Appends to the registry (no duplicate check) and returns the argument.
    std::shared_ptr<BaseScene> AddSceneInfo(std::shared_ptr<BaseScene> sence);
    // The first registered object of that exact name, or null.
    std::shared_ptr<BaseScene> GetSceneInfo(const std::string& name) const;
    void AddCurScene(std::shared_ptr<BaseScene> scene);
    // Hooks the host's scene-loaded notice; each call adds one more hook.
    void RegisterSceneChangeEvent();

    bool IsLoading() const { return bOnLoad; }
    const std::vector<std::shared_ptr<BaseScene>>& SceneInfos() const { return _Sence; }
    const std::vector<std::shared_ptr<BaseScene>>& CurScenes() const { return _CurScene; }

    std::string LoadSceneName;

private:
    void OnEngineSceneLoad(host::Scene& scene, host::LoadSceneMode mode);

    bool bOnLoad = false;
    std::vector<std::shared_ptr<BaseScene>> _Sence;
    std::vector<std::shared_ptr<BaseScene>> _CurScene;
};

}  // namespace FrameWork
