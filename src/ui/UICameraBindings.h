#pragma once

namespace luab {
class State;
}

namespace FrameWork {

// The script names of the UI cameras, the languages and the widget
// services the cameras carry.
void RegisterUICameraBindings(luab::State& state);

}  // namespace FrameWork
