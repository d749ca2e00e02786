#include "app/LevelScene.h"

#include "framework/Util.h"
#include "render/AmbientLight.h"

namespace Lumara {

using FrameWork::Util;

LevelScene::LevelScene()
    : ScriptedScene({"Level", "Model", "scene/level/levelroot.prefab", "Game/LevelScene", "LevelScene"}, {}) {
    m_StartEnvLightIntensity = FrameWork::AmbientLight::Intensity();
    Util::ClearMemory();
}

void LevelScene::UnLoad() {
    ScriptedScene::UnLoad();
    FrameWork::AmbientLight::SetIntensity(m_StartEnvLightIntensity);
    Util::ClearMemory();
}

bool LevelScene::CallHook(const std::string& hook, const std::vector<luab::Value>& callArgs) {
    return Util::CallMethod(Names().table, hook, callArgs).has_value();
}

}  // namespace Lumara
