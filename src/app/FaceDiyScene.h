#pragma once
#include "app/ScriptedScene.h"

namespace Lumara {

// The scene object "facediy" in the host scene "Model", over the module
// "Game/FaceDiyScene"; its script calls wait for the end of the frame.
class FaceDiyScene : public ScriptedScene {
public:
    FaceDiyScene()
        : ScriptedScene(
              {"facediy", "Model", "scene/facediy/prefab.prefab", "Game/FaceDiyScene", "FaceDiyScene"},
              {.endOfFrameBeforeInit = true, .endOfFrameBeforeComplete = true}) {}
};

}  // namespace Lumara
