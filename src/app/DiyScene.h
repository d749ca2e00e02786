#pragma once
#include <string>

#include "app/BaseScene.h"

namespace Lumara {

// The scene object "Diy" in the host scene "Model", over the module
// "Game/DiyScene" (shared with "ArenaDiy"). Its set-up hands the script a
// WaitForCompleta and waits until the script completes it.
class DiyScene : public FrameWork::BaseScene {
public:
    DiyScene() : DiyScene("Diy", "scene/DiyScene/DiyPrefab.prefab") {}

    host::Routine InitSceneAsy() override;
    host::Routine CompleteAsy() override;
    void UnLoad() override;

protected:
    DiyScene(std::string name, std::string preLoadGoPath)
        : BaseScene(std::move(name), "Model", std::move(preLoadGoPath)) {}
};

}  // namespace Lumara
