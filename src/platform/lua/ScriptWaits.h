#pragma once
#include <memory>

namespace host {
class Component;
}

namespace luab {

class State;

// Binds the script-side waits of a state to a host component: a routine a
// script starts (Routine.Start) runs as one of the component's routines, and
// each Routine.WaitSeconds / WaitFixedStep / WaitEndOfFrame / WaitFor(waiter)
// (or a plain coroutine.yield, one frame) parks it on the matching host wait.
// The routines die with the component; binding again moves later routines to
// the new component.
class ScriptWaits {
public:
    static void Bind(State& state, const std::shared_ptr<host::Component>& owner);
};

}  // namespace luab
