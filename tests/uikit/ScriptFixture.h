#pragma once
#include <string>

#include "platform/graphics/GraphicsBindings.h"
#include "platform/host/Host.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/Module.h"
#include "platform/lua/State.h"
#include "platform/physics/PhysicsBindings.h"
#include "platform/uikit/UikitBindings.h"

namespace uikittest {

// Starts `state` with the bindings toolkit scripts see (host, graphics,
// physics, toolkit) and a module "test" whose Get finds an object of `h` by
// name.
inline void StartToolkitScripts(luab::State& state, host::Host& h) {
    luab::RegisterHostBindings(state);
    host::RegisterGraphicsBindings(state);
    host::RegisterPhysicsBindings(state);
    uikit::RegisterUikitBindings(state);
    luab::Module(state, "test").Function("Get", [&h](const std::string& name) { return h.Find(name); });
    state.Start();
}

}  // namespace uikittest
