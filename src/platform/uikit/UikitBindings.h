#pragma once

namespace luab {
class State;
}

namespace uikit {

// The toolkit's types in the scripts' module "uikit".
void RegisterUikitBindings(luab::State& state);

}  // namespace uikit
