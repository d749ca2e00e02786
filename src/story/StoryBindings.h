#pragma once

namespace luab {
class State;
}

namespace Lumara {

// The story folder's script-visible names: StoryLineDataHelper and
// StorylineData in the global module, the string tree in "Lumara".
void RegisterStoryBindings(luab::State& state);

}  // namespace Lumara
