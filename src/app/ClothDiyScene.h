#pragma once
#include "app/ScriptedScene.h"

namespace Lumara {

// The scene object "ClothDiy" in the host scene "Model", over the module
// "Game/ClothDiyScene"; its synchronous hooks serve both kinds of switch.
class ClothDiyScene : public ScriptedScene {
public:
    ClothDiyScene()
        : ScriptedScene(
              {"ClothDiy", "Model", "scene/clothdiy/prefab.prefab", "Game/ClothDiyScene", "ClothDiyScene"},
              {.synchronousHooks = true}) {}
};

}  // namespace Lumara
