/*
 * Saves the ambient light intensity at construction and writes it back once the base class has
 * unloaded, clearing memory at both ends.
 */
#include "app/LevelScene.h"

#include "app/UtilApp.h"
#include "render/AmbientLight.h"

namespace Lumara {

using FrameWork::UtilApp;

LevelScene::LevelScene()
    : ScriptedScene({"Level", "Model", "scene/level/levelroot.prefab", "Game/LevelScene", "LevelScene"}, {}) {
    m_StartEnvLightIntensity = FrameWork::AmbientLight::Intensity();
    UtilApp::ClearMemory();
}

void LevelScene::UnLoad() {
    ScriptedScene::UnLoad();
    FrameWork::AmbientLight::SetIntensity(m_StartEnvLightIntensity);
    UtilApp::ClearMemory();
}

bool LevelScene::CallHook(const std::string& hook, const std::vector<luab::Value>& callArgs) {
    // The hook's result is dropped; the caller learns only whether there was one.
    return UtilApp::CallMethod(Names().table, hook, callArgs).has_value();
}

}  // namespace Lumara
