#pragma once

namespace luab {
class State;
}

namespace host {

// The graphics types in the scripts' host module: shaders, materials,
// meshes, mesh filters, renderers, lights, the render settings, cameras,
// layers, quality settings and the screen.
void RegisterGraphicsBindings(luab::State& state);

}  // namespace host
