#include "framework/Timer.h"

#include <stdexcept>
#include <string>

#include "framework/TimerManager.h"
#include "platform/host/Host.h"

namespace FrameWork {

Timer::Timer(Callback callBack, float duration, int loop, std::any para)
    : mDuration(duration),
      mStartDuration(duration),
      mCallBackPara(std::move(para)),
      mLoop(loop),
      mCallBack(std::move(callBack)) {
    if (!mCallBack) throw std::invalid_argument("Failed to create a timer: the callback is empty.");
}

void Timer::Start() {
    TimerManager* manager = TimerManager::Instance();
    if (!manager) throw std::logic_error("Failed to start a timer: there is no TimerManager.");
    manager->AddTimer(shared_from_this());
    bStart = true;
}

void Timer::Stop() {
    if (TimerManager* manager = TimerManager::Instance()) manager->RemoveTimer(this);
    bStart = false;
}

void Timer::UpdateTimer() {
    if (!bStart) return;
    host::Host& current = host::Host::Current();
    mDuration -= static_cast<float>(current.Time().deltaTime);
    if (mDuration >= 0) return;
    if (mLoop > 0)
        --mLoop;
    else if (mLoop != -1)
        return;  // loops used up: stays listed, its time running below zero

    mDuration = mStartDuration;
    // Keeps this timer alive should the callback drop the last owner.
    std::shared_ptr<Timer> self = weak_from_this().lock();
    // A failing callback must not cost the later timers their tick (the
    // socket connect time-out among them), nor this one its bookkeeping.
    try {
        mCallBack(mCallBackPara);
    } catch (const std::exception& e) {
        current.Log(host::LogType::Exception,
                    std::string("Failed to run a timer callback: ") + e.what() + ".");
    } catch (...) {
        current.Log(host::LogType::Exception, "Failed to run a timer callback: unknown exception.");
    }
    // A callback that stopped this timer has the last word; otherwise the
    // flag would claim a timer that is no longer listed.
    if (!bStart) return;
    bStart = mLoop != 0;
    if (mLoop == 0) Stop();
}

}  // namespace FrameWork
