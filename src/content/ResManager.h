#pragma once
#include "framework/ManagerInstance.h"
#include "framework/StandInManager.h"

namespace FrameWork {

// The resource facade: assets by path from the content bundles. Until its own work lands it is the
// manager protocol alone, so the start-up can create and register it.
class ResManager : public StandInManager, public ManagerInstance<ResManager> {
public:
    ResManager() : StandInManager("ResManager") {}
};

}  // namespace FrameWork
