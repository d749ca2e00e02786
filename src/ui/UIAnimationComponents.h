#pragma once

namespace host {
class ComponentRegistry;
}

namespace FrameWork {

// The animation, timeline and list helpers templates name, and the state
// behaviour controller assets name.
void RegisterUIAnimationComponents(host::ComponentRegistry& registry);

}  // namespace FrameWork
