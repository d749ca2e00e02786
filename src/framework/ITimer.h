#pragma once

namespace FrameWork {

// Something TimerManager ticks once per frame, after the frame's updates.
class ITimer {
public:
    virtual ~ITimer() = default;
    virtual void UpdateTimer() = 0;
};

}  // namespace FrameWork
