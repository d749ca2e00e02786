#pragma once
#include <memory>

#include "app/GameApp.h"
#include "app/LoginSence.h"

namespace Lumara {

// The game's application object: creates the publisher kit's bridge and the
// login scene, registers the game's scene objects and runs the device set-up.
class LumaraApp : public FrameWork::GameApp {
public:
    void OnCreate() override;
    void ConfigScene() override;
    void OnAfterInitFrameWork() override;
    // Quits the framework; nothing calls it.
    void DoExit() { Exit(); }

    std::shared_ptr<LoginSence> _Scene;
};

}  // namespace Lumara
