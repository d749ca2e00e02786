#include "app/LevelScene.h"

#include "app/UtilApp.h"
#include "render/AmbientLight.h"

namespace Lumara {

using FrameWork::UtilApp;

LevelScene::LevelScene() : BaseScene("Level", "Model", "scene/level/levelroot.prefab") {
    m_StartEnvLightIntensity = FrameWork::AmbientLight::Intensity();
    UtilApp::ClearMemory();
}

host::Routine LevelScene::InitSceneAsy() {
    Require("Game/LevelScene");
    UtilApp::CallMethod("LevelScene", "Init", {args});
    co_await WaitOneFrame();
}

host::Routine LevelScene::CompleteAsy() {
    UtilApp::CallMethod("LevelScene", "Complete", {args});
    co_await WaitOneFrame();
}

void LevelScene::UnLoad() {
    BaseScene::UnLoad();
    UtilApp::CallMethod("LevelScene", "UnLoad", {luab::Value(SceneName())});
    FrameWork::AmbientLight::SetIntensity(m_StartEnvLightIntensity);
    UtilApp::ClearMemory();
}

}  // namespace Lumara
