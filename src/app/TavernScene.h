#pragma once
#include "app/BaseScene.h"

namespace Lumara {

// The scene object "TavernScene" in the host scene "Model", over the module
// "Game/Scene/TavernScene"; its set-up calls the script at the end of the
// frame.
class TavernScene : public FrameWork::BaseScene {
public:
    TavernScene() : BaseScene("TavernScene", "Model", "scene/tavern/prefab.prefab") {}

    host::Routine InitSceneAsy() override;
    host::Routine CompleteAsy() override;
    void UnLoad() override;
};

}  // namespace Lumara
