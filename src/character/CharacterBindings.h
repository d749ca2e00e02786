#pragma once

namespace luab {
class State;
}

namespace LMPhysics {

// The character rig's script-visible names, in the module "LMPhysics".
void RegisterCharacterBindings(luab::State& state);

}  // namespace LMPhysics
