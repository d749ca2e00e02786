#pragma once
#include "app/BaseScene.h"

namespace Lumara {

// The scene object "facediy" in the host scene "Model". Its set-up and unload
// call its Lua module, which comes with the Lua host.
class FaceDiyScene : public FrameWork::BaseScene {
public:
    FaceDiyScene() : BaseScene("facediy", "Model", "scene/facediy/prefab.prefab") {}
};

}  // namespace Lumara
