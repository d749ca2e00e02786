#pragma once

namespace luab {
class Module;
}

namespace uikit {

// Buttons, sounds, tweens, play-tweens, value controls, inputs, pop-up lists
// and the active-animation player in the scripts' module "uikit". Event-
// delegate lists are changed by function: Add<List>(fn), Remove<List>(fn).
void BindControls(luab::Module& module);

}  // namespace uikit
