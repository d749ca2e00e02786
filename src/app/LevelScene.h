#pragma once
#include "app/BaseScene.h"

namespace Lumara {

// The scene object "Level" in the host scene "Model". Its set-up and unload
// call its Lua module, which comes with the Lua host.
class LevelScene : public FrameWork::BaseScene {
public:
    LevelScene() : BaseScene("Level", "Model", "scene/level/levelroot.prefab") {}
};

}  // namespace Lumara
