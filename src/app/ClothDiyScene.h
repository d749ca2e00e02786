#pragma once
#include "app/BaseScene.h"

namespace Lumara {

// The scene object "ClothDiy" in the host scene "Model", over the module
// "Game/ClothDiyScene"; its synchronous hooks serve both kinds of switch.
class ClothDiyScene : public FrameWork::BaseScene {
public:
    ClothDiyScene() : BaseScene("ClothDiy", "Model", "scene/clothdiy/prefab.prefab") {}

    host::Routine InitSceneAsy() override;
    void InitScene() override;
    host::Routine CompleteAsy() override;
    void Complete() override;
    void UnLoad() override;
};

}  // namespace Lumara
