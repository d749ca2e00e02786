#pragma once
#include "app/BaseScene.h"

namespace Lumara {

// The scene object "ClothDiy" in the host scene "Model". Its set-up and unload
// call its Lua module, which comes with the Lua host.
class ClothDiyScene : public FrameWork::BaseScene {
public:
    ClothDiyScene() : BaseScene("ClothDiy", "Model", "scene/clothdiy/prefab.prefab") {}
};

}  // namespace Lumara
