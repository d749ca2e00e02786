/*
 * Keeps shared ownership of the listed timers and ticks them by position, logging a failure
 * instead of letting it end the pass.
 */
#include "framework/TimerManager.h"

#include <algorithm>
#include <string>

#include "platform/host/Host.h"

namespace FrameWork {

void TimerManager::AddTimer(std::shared_ptr<ITimer> timer) {
    // Null is dropped here, which lets UpdateTimers call each entry unchecked.
    if (timer) mTimerList.push_back(std::move(timer));
}

bool TimerManager::RemoveTimer(const ITimer* timer) {
    auto it =
        std::find_if(mTimerList.begin(), mTimerList.end(), [&](const auto& t) { return t.get() == timer; });
    if (it == mTimerList.end()) return false;
    mTimerList.erase(it);
    return true;
}

void TimerManager::Reset() {
    JournaledManager::Reset();
    mTimerList.clear();
}

void TimerManager::UpdateTimers() {
    // The index and the re-read size stay valid when a callback changes the list; a timer appended
    // during the pass is ticked in it.
    for (size_t i = 0; i < mTimerList.size(); ++i) {
        // A copy: the timer may leave the list while it runs.
        std::shared_ptr<ITimer> timer = mTimerList[i];
        try {
            timer->UpdateTimer();
        } catch (const std::exception& e) {
            host::Host::Current().Log(host::LogType::Exception,
                                      std::string("Failed to update a timer: ") + e.what() + ".");
        } catch (...) {
            host::Host::Current().Log(host::LogType::Exception,
                                      "Failed to update a timer: unknown exception.");
        }
    }
}

}  // namespace FrameWork
