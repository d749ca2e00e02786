#pragma once
#include <memory>

#include "framework/JobRoutine.h"
#include "framework/JobYields.h"

namespace FrameWork::JobSystem {

// A job parked until its sleep condition clears.
struct SleepingJob {
    JobRoutine job;
    std::shared_ptr<JobYields::BaseJobYield> yieldFunc;
};

}  // namespace FrameWork::JobSystem
