#pragma once
#include "framework/ManagerInstance.h"
#include "framework/JournaledManager.h"

namespace FrameWork {

// The UI camera manager. Until its own work lands it is the
// manager protocol alone, so the start-up can create and register it.
class UICameraManager : public JournaledManager, public ManagerInstance<UICameraManager> {
public:
    UICameraManager() : JournaledManager("UICameraManager") {}
};

}  // namespace FrameWork
