#pragma once

namespace luab {
class State;
}

namespace FrameWork {

// Registers every script-visible native type, member and delegate type into
// a new state, module by module. The scripting application object installs
// one before the first VM start; every later start reuses it.
class LuaBinder {
public:
    virtual ~LuaBinder() = default;
    virtual void Bind(luab::State& state) = 0;
};

}  // namespace FrameWork
