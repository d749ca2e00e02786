#include "app/SceneManager.h"

#include "platform/host/Host.h"

namespace FrameWork {

std::shared_ptr<BaseScene> SceneManager::AddSceneInfo(std::shared_ptr<BaseScene> sence) {
    _Sence.push_back(sence);
    return sence;
}

std::shared_ptr<BaseScene> SceneManager::GetSceneInfo(const std::string& name) const {
    for (const auto& scene : _Sence)
        if (scene && scene->SceneName() == name) return scene;
    return nullptr;
}

void SceneManager::AddCurScene(std::shared_ptr<BaseScene> scene) {
    _CurScene.push_back(std::move(scene));
}

void SceneManager::RegisterSceneChangeEvent() {
    // The hook outlives nothing: once the manager is gone it does nothing.
    std::weak_ptr<Component> self = weak_from_this();
    host::Host::Current().AddSceneLoadedHandler([this, self](host::Scene& scene, host::LoadSceneMode mode) {
        auto alive = self.lock();
        if (alive && !alive->IsDestroyed()) OnEngineSceneLoad(scene, mode);
    });
}

void SceneManager::OnEngineSceneLoad(host::Scene& /*scene*/, host::LoadSceneMode /*mode*/) {
    // Only a notice for the scene object of a running switch matters; the
    // switch's own handling joins here.
    if (!GetSceneInfo(LoadSceneName)) return;
}

}  // namespace FrameWork
