#pragma once

namespace luab {
class State;
}
namespace host {
class ComponentRegistry;
}

namespace LMPhysics {

// The character rig's script-visible names, in the module "LMPhysics".
void RegisterCharacterBindings(luab::State& state);
// The rig's component types by name, for templates and scripts.
void RegisterCharacterComponents(host::ComponentRegistry& registry);

}  // namespace LMPhysics
