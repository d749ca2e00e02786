#pragma once
#include "framework/ManagerInstance.h"
#include "framework/StandInManager.h"

namespace FrameWork {

// The sound manager: sounds by id through a player and a bank manager. Until its own work lands it is the
// manager protocol alone, so the start-up can create and register it.
class SoundManager : public StandInManager, public ManagerInstance<SoundManager> {
public:
    SoundManager() : StandInManager("SoundManager") {}
};

}  // namespace FrameWork
