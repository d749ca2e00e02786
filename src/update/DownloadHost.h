#pragma once
#include "framework/ManagerInstance.h"
#include "framework/StandInManager.h"

namespace FrameWork {

// The download host: beats the download lists and runs their main-thread callbacks. Until its own work lands
// it is the manager protocol alone, so the start-up can create and register it.
class DownloadHost : public StandInManager, public ManagerInstance<DownloadHost> {
public:
    DownloadHost() : StandInManager("DownloadHost") {}
};

}  // namespace FrameWork
