#pragma once

namespace luab {
class State;
}

namespace gesture {

// The gesture record as scripts read it: "gesture.Gesture", its fields by
// the record's names and `type` as the event's name.
void RegisterGestureBindings(luab::State& state);

}  // namespace gesture
