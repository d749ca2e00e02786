#pragma once

namespace luab {
class State;
}

namespace FrameWork {

// Registers the script-visible names of the application core: in
// "FrameWork" the scene manager, BaseScene, WaitForCompleta and the toolbox
// Util (whose operations this folder assembles), and in "Lumara" the
// script-made scene object LuaScene.
void RegisterAppBindings(luab::State& state);

}  // namespace FrameWork
