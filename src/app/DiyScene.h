#pragma once
#include <string>
#include <utility>

#include "app/ScriptedScene.h"

namespace Lumara {

// The scene object "Diy" in the host scene "Model", over the module
// "Game/DiyScene" (shared with "ArenaDiy"). Its set-up hands the script a
// WaitForCompleta and waits until the script completes it.
class DiyScene : public ScriptedScene {
public:
    DiyScene() : DiyScene("Diy", "scene/DiyScene/DiyPrefab.prefab") {}

protected:
    DiyScene(std::string name, std::string preLoadGoPath)
        : ScriptedScene({std::move(name), "Model", std::move(preLoadGoPath), "Game/DiyScene", "DiyScene"},
                        {.waiter = ScriptedSceneShape::Waiter::Awaited}) {}
};

}  // namespace Lumara
