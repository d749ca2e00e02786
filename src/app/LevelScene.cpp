#include "app/LevelScene.h"

#include "framework/Util.h"
#include "render/AmbientLight.h"

namespace Lumara {

using FrameWork::Util;

LevelScene::LevelScene() : BaseScene("Level", "Model", "scene/level/levelroot.prefab") {
    m_StartEnvLightIntensity = FrameWork::AmbientLight::Intensity();
    Util::ClearMemory();
}

host::Routine LevelScene::InitSceneAsy() {
    Require("Game/LevelScene");
    Util::CallMethod("LevelScene", "Init", {args});
    co_await WaitOneFrame();
}

host::Routine LevelScene::CompleteAsy() {
    Util::CallMethod("LevelScene", "Complete", {args});
    co_await WaitOneFrame();
}

void LevelScene::UnLoad() {
    BaseScene::UnLoad();
    Util::CallMethod("LevelScene", "UnLoad", {luab::Value(SceneName())});
    FrameWork::AmbientLight::SetIntensity(m_StartEnvLightIntensity);
    Util::ClearMemory();
}

}  // namespace Lumara
