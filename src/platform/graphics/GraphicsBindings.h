#pragma once

namespace luab {
class State;
}

namespace host {

// The graphics types in the scripts' host module: shaders, materials,
// meshes, mesh filters, renderers, lights and the render settings.
void RegisterGraphicsBindings(luab::State& state);

}  // namespace host
