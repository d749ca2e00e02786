#pragma once

namespace luab {
class Module;
}

namespace uikit {

// The event camera's switches and shared state, and the event listener with
// its handler lists, in the scripts' module "uikit".
void BindEvents(luab::Module& module);

}  // namespace uikit
