#pragma once

namespace luab {
class State;
}

namespace FrameWork {

// Registers, in "FrameWork", the hot-update toolbox of the scripts, the
// repair workers and the extraction component.
void RegisterHotUpdateBindings(luab::State& state);

}  // namespace FrameWork
