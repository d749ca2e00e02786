#pragma once
#include "framework/ManagerInstance.h"
#include "framework/StandInManager.h"

namespace FrameWork {

// Fronts the job scheduler on the main thread. Until its own work lands it is the
// manager protocol alone, so the start-up can create and register it.
class ThreadManager : public StandInManager, public ManagerInstance<ThreadManager> {
public:
    ThreadManager() : StandInManager("ThreadManager") {}
};

}  // namespace FrameWork
