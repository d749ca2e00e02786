#pragma once
#include <cstdint>

namespace Lumara {

// The result of one step of an action or an event.
enum class RunState : int32_t { UnKnow = 0, excute = 1, Finish = 2, Failed = 3 };

}  // namespace Lumara
