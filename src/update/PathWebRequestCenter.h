#pragma once
#include "framework/ManagerInstance.h"
#include "framework/StandInManager.h"

namespace FrameWork {

// The parent of the web-request download lists. Until its own work lands it is the
// manager protocol alone, so the start-up can create and register it.
class PathWebRequestCenter : public StandInManager, public ManagerInstance<PathWebRequestCenter> {
public:
    PathWebRequestCenter() : StandInManager("PathWebRequestCenter") {}
};

}  // namespace FrameWork
