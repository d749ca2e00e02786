#pragma once

namespace luab {
class State;
}

namespace FrameWork {

// The toolbox operations on scene objects, cameras and web views, added to
// "FrameWork.Util", and the web-view message record the scripts receive.
void RegisterToolboxBindings(luab::State& state);

}  // namespace FrameWork
