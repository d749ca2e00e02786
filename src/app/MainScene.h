#pragma once
#include "app/BaseScene.h"

namespace Lumara {

// The scene object "MainScene" in the host scene "Model". Its set-up and unload
// call its Lua module, which comes with the Lua host.
class MainScene : public FrameWork::BaseScene {
public:
    MainScene() : BaseScene("MainScene", "Model", "scene/MainScene/MainScenePrefab.prefab") {}
};

}  // namespace Lumara
