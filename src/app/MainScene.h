#pragma once
#include "app/ScriptedScene.h"

namespace Lumara {

// The scene object "MainScene" in the host scene "Model", over the module
// "Game/MainScene"; its synchronous hooks serve both kinds of switch.
class MainScene : public ScriptedScene {
public:
    MainScene()
        : ScriptedScene(
              {"MainScene", "Model", "scene/MainScene/MainScenePrefab.prefab", "Game/MainScene", "MainScene"},
              {.synchronousHooks = true}) {}
};

}  // namespace Lumara
