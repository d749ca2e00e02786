#pragma once
#include "story/BaseEvent.h"

namespace Lumara {

// The actions of one story event, begun, stepped and ended together. An
// action that raises is logged; what its raising means is each step's own
// rule (see the definitions).
class Event : public BaseEvent {
public:
    // Every action begins; a false answer clears InitOk. A raising OnBegin
    // stops the begin there and answers true, InitOk keeping its value.
    virtual bool BeginEvent();
    // From the first action each frame: a running action answers excute at
    // once, all done answers Finish; a raising step finishes the event.
    virtual RunState RunEvent(float time);
    // The last action's override, else the next id (also when the override
    // raises); -1 with no actions.
    virtual int32_t GetNextStep();
    // Only once begun: every action ends, then the list empties. A raising
    // OnEnd stops there and the list stays.
    virtual void EndEvent(bool result);

    bool InitOk = false;
};

}  // namespace Lumara
