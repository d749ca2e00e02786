#pragma once

namespace luab {
class State;
class DelegateFactory;
}  // namespace luab

namespace Lumara {

// The story folder's script-visible names: StoryLineDataHelper,
// StorylineData, GestureListener, the graph views ActionGraphNode and
// ActionGraphLine and the enum ActionGraphNodeType, the story map's SectionInfo,
// SectionInfoList, SectionPath and SectionPathList in the global module, the string tree in
// "Lumara", and TriggerEventLua2D as a module opened on its first require.
void RegisterStoryBindings(luab::State& state);
// The callback types scripts make by name: "GestureListener.VoidDelegate".
void AddStoryDelegates(luab::DelegateFactory& factory);

}  // namespace Lumara
