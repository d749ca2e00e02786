#pragma once

namespace luab {
class Module;
}

namespace uikit {

// The localisation dictionary, the localised label and the typewriter in the
// scripts' module "uikit".
void BindLocalization(luab::Module& module);

}  // namespace uikit
