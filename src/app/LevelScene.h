#pragma once
#include "app/BaseScene.h"

namespace Lumara {

// The scene object "Level" in the host scene "Model", over the script table
// "LevelScene" of the module "Game/LevelScene". Leaving it puts the ambient
// light back to what it was when the object was registered.
class LevelScene : public FrameWork::BaseScene {
public:
    // Reads the ambient light intensity, then clears memory.
    LevelScene();

    host::Routine InitSceneAsy() override;
    host::Routine CompleteAsy() override;
    void UnLoad() override;

    float m_StartEnvLightIntensity = 1.0f;
};

}  // namespace Lumara
