#pragma once
#include <string>
#include <vector>

#include "app/ScriptedScene.h"

namespace Lumara {

// The scene object "Level" in the host scene "Model", over the script table
// "LevelScene" of the module "Game/LevelScene", whose hooks it calls through
// the script toolbox. Leaving it puts the ambient light back to what it was
// when the object was registered.
class LevelScene : public ScriptedScene {
public:
    // Reads the ambient light intensity, then clears memory.
    LevelScene();

    void UnLoad() override;

    float m_StartEnvLightIntensity = 1.0f;

protected:
    bool CallHook(const std::string& hook, const std::vector<luab::Value>& callArgs) override;
};

}  // namespace Lumara
