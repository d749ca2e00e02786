#pragma once
#include "framework/ManagerInstance.h"
#include "framework/StandInManager.h"

namespace FrameWork {

// The network manager: the one game-server connection of the scripts. Until its own work lands it is the
// manager protocol alone, so the start-up can create and register it.
class NetManager : public StandInManager, public ManagerInstance<NetManager> {
public:
    NetManager() : StandInManager("NetManager") {}
};

}  // namespace FrameWork
