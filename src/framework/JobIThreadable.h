#pragma once
#include "framework/JobRoutine.h"

namespace FrameWork::JobSystem {

// A source of jobs: asked for a fresh job at each dispatch.
class IThreadable {
public:
    virtual ~IThreadable() = default;
    virtual JobRoutine Job() = 0;
};

}  // namespace FrameWork::JobSystem
