#pragma once

namespace luab {
class State;
}

namespace host {

// The physics types in the scripts' host module: rays, hits, the colliders,
// the rigid body and the scene queries.
void RegisterPhysicsBindings(luab::State& state);

}  // namespace host
