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

// The character rig's host components, by the type names templates use.
void RegisterCharacterComponents(host::ComponentRegistry& registry);

}  // namespace LMPhysics
