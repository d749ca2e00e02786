#pragma once
#include "app/ScriptedScene.h"

namespace Lumara {

// The scene object "TavernScene" in the host scene "Model", over the module
// "Game/Scene/TavernScene"; its set-up calls the script at the end of the
// frame.
class TavernScene : public ScriptedScene {
public:
    TavernScene()
        : ScriptedScene(
              {"TavernScene", "Model", "scene/tavern/prefab.prefab", "Game/Scene/TavernScene", "TavernScene"},
              {.endOfFrameBeforeInit = true}) {}
};

}  // namespace Lumara
