#pragma once
#include "app/BaseScene.h"

namespace Lumara {

// The scene object "facediy" in the host scene "Model", over the module
// "Game/FaceDiyScene"; its script calls wait for the end of the frame.
class FaceDiyScene : public FrameWork::BaseScene {
public:
    FaceDiyScene() : BaseScene("facediy", "Model", "scene/facediy/prefab.prefab") {}

    host::Routine InitSceneAsy() override;
    host::Routine CompleteAsy() override;
    void UnLoad() override;
};

}  // namespace Lumara
