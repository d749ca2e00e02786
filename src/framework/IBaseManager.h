#pragma once
#include "platform/host/Routine.h"

namespace FrameWork {

// A framework service driven by the application object.
class IBaseManager {
public:
    virtual ~IBaseManager() = default;
    // The manager's start-up; the application object runs it to its end.
    virtual host::Routine Init() = 0;
    // The per-frame step, with the frame time.
    virtual void InUpdate(float time) = 0;
    // Called at quit.
    virtual void Exit() = 0;
    // Called at the soft restart.
    virtual void Reset() = 0;
};

}  // namespace FrameWork
