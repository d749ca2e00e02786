#include "app/BaseScene.h"

#include "platform/host/Host.h"

namespace FrameWork {

BaseScene::BaseScene(std::string name, std::string resScene, std::string preLoadGoPath)
    : _SceneName(std::move(name)),
      _ResSceneName(std::move(resScene)),
      strPreLoadGamePath(std::move(preLoadGoPath)) {
    if (_ResSceneName.empty()) _ResSceneName = _SceneName;
}

host::Routine BaseScene::InitSceneAsy() {
    co_await host::WaitNextFrame{};
}

host::Routine BaseScene::CompleteAsy() {
    co_await host::WaitNextFrame{};
}

void BaseScene::UnLoad() {
    if (PreLoadHostObject && !PreLoadHostObject->IsDestroyed())
        host::Host::Current().Destroy(PreLoadHostObject.get());
    PreLoadHostObject.reset();
}

}  // namespace FrameWork
