#pragma once
#include "app/BaseScene.h"

namespace Lumara {

// The scene object "MainScene" in the host scene "Model", over the module
// "Game/MainScene"; its synchronous hooks serve both kinds of switch.
class MainScene : public FrameWork::BaseScene {
public:
    MainScene() : BaseScene("MainScene", "Model", "scene/MainScene/MainScenePrefab.prefab") {}

    host::Routine InitSceneAsy() override;
    void InitScene() override;
    host::Routine CompleteAsy() override;
    void Complete() override;
    void UnLoad() override;
};

}  // namespace Lumara
