#pragma once
#include "framework/ManagerInstance.h"
#include "framework/StandInManager.h"

namespace FrameWork {

// Reacts to the host's low-memory notice. Until its own work lands it is the
// manager protocol alone, so the start-up can create and register it.
class MemoryCollection : public StandInManager, public ManagerInstance<MemoryCollection> {
public:
    MemoryCollection() : StandInManager("MemoryCollection") {}
};

}  // namespace FrameWork
