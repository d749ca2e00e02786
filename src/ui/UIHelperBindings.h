#pragma once

namespace luab {
class State;
}

namespace FrameWork {

// The scripts' UI toolbox "UIHelper" in the global module.
void RegisterUIHelperBindings(luab::State& state);

}  // namespace FrameWork

namespace luab {
class StaticClassBinder;
}

namespace FrameWork {

// The toolbox's second half (screen, input, picking, animation, shared
// flags) on the same script class.
void BindUIHelperScene(luab::StaticClassBinder& helper);

}  // namespace FrameWork
