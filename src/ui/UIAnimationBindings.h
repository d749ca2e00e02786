#pragma once

namespace luab {
class State;
}

namespace FrameWork {

// "UIAnimationHelper", "TimelineHelper" and "UIDynamicSizeWrapContent" in
// the global module.
void RegisterUIAnimationBindings(luab::State& state);

}  // namespace FrameWork
