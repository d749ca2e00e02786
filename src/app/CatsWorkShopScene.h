#pragma once
#include "app/BaseScene.h"

namespace Lumara {

// The scene object "CatsWorkShopScene" in the host scene "Model". Its set-up and unload
// call its Lua module, which comes with the Lua host.
class CatsWorkShopScene : public FrameWork::BaseScene {
public:
    CatsWorkShopScene()
        : BaseScene("CatsWorkShopScene", "Model", "scene/catsWorkShopScene/CatsWorkShopPrefab.prefab") {}
};

}  // namespace Lumara
