#pragma once

namespace luab {
class State;
}

namespace FrameWork {

// Registers the service hub for the scripts ("FrameWork.SDKManager"): the
// kit's start, its quick login and the listeners of the start's results.
void RegisterServicesBindings(luab::State& state);

}  // namespace FrameWork
