#pragma once
#include "framework/ManagerInstance.h"
#include "framework/StandInManager.h"

namespace FrameWork {

// The data-table manager: tables by name, cached. Until its own work lands it is the
// manager protocol alone, so the start-up can create and register it.
class LocalDataManager : public StandInManager, public ManagerInstance<LocalDataManager> {
public:
    LocalDataManager() : StandInManager("LocalDataManager") {}
};

}  // namespace FrameWork
