#pragma once
#include "app/BaseScene.h"

namespace Lumara {

// The scene object "CatsWorkShopScene" in the host scene "Model", over the
// module "Game/CatsWorkShopScene". Its set-up hands the script a
// WaitForCompleta but goes on after one frame whatever the script does.
class CatsWorkShopScene : public FrameWork::BaseScene {
public:
    CatsWorkShopScene()
        : BaseScene("CatsWorkShopScene", "Model", "scene/catsWorkShopScene/CatsWorkShopPrefab.prefab") {}

    host::Routine InitSceneAsy() override;
    host::Routine CompleteAsy() override;
    void UnLoad() override;
};

}  // namespace Lumara
