#pragma once

namespace luab {
class State;
}

namespace host {

// The animation types in the scripts' host module: curves, clips,
// animators and their controllers, timeline players, 2D skeletal animation,
// virtual cameras, camera brains and particle systems.
void RegisterAnimationBindings(luab::State& state);

}  // namespace host
