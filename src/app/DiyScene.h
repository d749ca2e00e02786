#pragma once
#include "app/BaseScene.h"

namespace Lumara {

// The scene object "Diy" in the host scene "Model". Its set-up and unload
// call its Lua module, which comes with the Lua host.
class DiyScene : public FrameWork::BaseScene {
public:
    DiyScene() : BaseScene("Diy", "Model", "scene/DiyScene/DiyPrefab.prefab") {}
};

}  // namespace Lumara
