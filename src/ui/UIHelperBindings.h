#pragma once

namespace luab {
class State;
}

namespace FrameWork {

// The scripts' UI toolbox "UIHelper" in the global module.
void RegisterUIHelperBindings(luab::State& state);

}  // namespace FrameWork
