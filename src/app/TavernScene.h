#pragma once
#include "app/BaseScene.h"

namespace Lumara {

// The scene object "TavernScene" in the host scene "Model". Its set-up and unload
// call its Lua module, which comes with the Lua host.
class TavernScene : public FrameWork::BaseScene {
public:
    TavernScene() : BaseScene("TavernScene", "Model", "scene/tavern/prefab.prefab") {}
};

}  // namespace Lumara
