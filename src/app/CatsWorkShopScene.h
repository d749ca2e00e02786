#pragma once
#include "app/ScriptedScene.h"

namespace Lumara {

// The scene object "CatsWorkShopScene" in the host scene "Model", over the
// module "Game/CatsWorkShopScene". Its set-up hands the script a
// WaitForCompleta but goes on after one frame whatever the script does.
class CatsWorkShopScene : public ScriptedScene {
public:
    CatsWorkShopScene()
        : ScriptedScene({"CatsWorkShopScene", "Model", "scene/catsWorkShopScene/CatsWorkShopPrefab.prefab",
                         "Game/CatsWorkShopScene", "CatsWorkShopScene"},
                        {.waiter = ScriptedSceneShape::Waiter::Passed}) {}
};

}  // namespace Lumara
