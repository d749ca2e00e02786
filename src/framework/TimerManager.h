#pragma once
#include "framework/ManagerInstance.h"
#include "framework/StandInManager.h"

namespace FrameWork {

// Ticks the game-time timers. Until its own work lands it is the
// manager protocol alone, so the start-up can create and register it.
class TimerManager : public StandInManager, public ManagerInstance<TimerManager> {
public:
    TimerManager() : StandInManager("TimerManager") {}
};

}  // namespace FrameWork
