#pragma once
#include "framework/ManagerInstance.h"
#include "framework/StandInManager.h"

namespace FrameWork {

// The UI camera manager. Until its own work lands it is the
// manager protocol alone, so the start-up can create and register it.
class UICameraManager : public StandInManager, public ManagerInstance<UICameraManager> {
public:
    UICameraManager() : StandInManager("UICameraManager") {}
};

}  // namespace FrameWork
