#pragma once
#include "app/BaseScene.h"

namespace Lumara {

// The scene object "ArenaDiy" in the host scene "Model". Its set-up and unload
// call its Lua module, which comes with the Lua host.
class ArenaDiyScene : public FrameWork::BaseScene {
public:
    ArenaDiyScene() : BaseScene("ArenaDiy", "Model", "scene/DiyScene/ArenaDiyPrefab.prefab") {}
};

}  // namespace Lumara
