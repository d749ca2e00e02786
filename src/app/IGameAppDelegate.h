#pragma once
#include "platform/host/Routine.h"

namespace FrameWork {

// Steers the framework start-up of the application object.
class IGameAppDelegate {
public:
    virtual ~IGameAppDelegate() = default;
    // Shows the start-up progress `value` (0 to 1).
    virtual void OnFrameWorkInitProcess(float value) = 0;
    // Runs before the framework start-up.
    virtual host::Routine OnBeginFrameWorkInit() = 0;
    // Runs after it; the framework counts as up only once this has ended.
    virtual host::Routine OnFinishFrameWorkInit() = 0;
};

}  // namespace FrameWork
