#pragma once
#include <any>
#include <functional>
#include <memory>

#include "framework/ITimer.h"

namespace FrameWork {

// A game-time timer: fires its callback each time `mStartDuration` seconds of
// scaled frame time have passed since it was started or last fired, as often
// as `mLoop` allows (-1: without end). It fires at most once per frame, on
// the first frame that takes the time below zero; the overshoot is dropped.
// Main thread. Start() needs the timer owned by a shared_ptr, since the
// manager's list keeps it alive while it is started.
class Timer : public ITimer, public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(const std::any&)>;

    // Throws std::invalid_argument for an empty callback.
    Timer(Callback callBack, float duration, int loop, std::any para = {});

    // Appends to TimerManager's list (no check for an entry already there, so
    // two starts tick twice a frame). Throws when there is no TimerManager.
    void Start();
    // Removes one entry from the list.
    void Stop();
    void UpdateTimer() override;

    float mDuration;
    float mStartDuration;
    bool bStart = false;
    std::any mCallBackPara;
    int mLoop;
    Callback mCallBack;
};

}  // namespace FrameWork
