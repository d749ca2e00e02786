#pragma once

namespace luab {
class State;
}

namespace FrameWork {

// The window framework's script-visible names, in the global module:
// UIBase, UIPanelBase, WidgetBase, UILayer (and UILayer.Layer), UIMask and
// GlobalConstant's window settings.
void RegisterUIBindings(luab::State& state);

}  // namespace FrameWork
