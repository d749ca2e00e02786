#pragma once

namespace luab {

class State;

// The host module of the scripts ("host"): scene objects, their transforms
// and components, as the game's scripts reach them. Platform folders add
// their component and asset types beside these.
void RegisterHostBindings(State& state);

}  // namespace luab
