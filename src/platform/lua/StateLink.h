#pragma once
#include <cstdint>

struct lua_State;

namespace luab {

class State;

// What every reference keeps of its state: the VM while it is open, and the
// generation that tells one VM from the next. Closing a state clears `L`, so
// anything still holding the link sees a closed VM instead of a freed one.
struct StateLink {
    lua_State* L = nullptr;
    State* owner = nullptr;
    uint64_t generation = 0;
    int liveRefs = 0;

    bool Alive() const { return L != nullptr; }
};

}  // namespace luab
