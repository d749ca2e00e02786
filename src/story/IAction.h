#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "story/RunState.h"

namespace Lumara {

// The five argument texts of an action.
using ActionArgs = std::array<std::string, 5>;

// One action of a story event.
class IAction {
public:
    virtual ~IAction() = default;
    // False: the action did not start.
    virtual bool OnBegin() = 0;
    // One step; `time` is the seconds since the last frame.
    virtual RunState OnExcute(float time) = 0;
    virtual void OnEnd(bool result) = 0;
    // -1: no override; otherwise the event to continue with.
    virtual int32_t OverrideResult() = 0;
    virtual void Init(const ActionArgs& args) = 0;
};

}  // namespace Lumara
