#pragma once
#include <memory>
#include <vector>

#include "framework/ITimer.h"
#include "framework/ManagerInstance.h"
#include "framework/JournaledManager.h"

namespace FrameWork {

// Ticks the game-time timers once per frame, after the frame's updates.
// Main thread. (Its manager calls are journalled on the host, as every manager's are.)
class TimerManager : public JournaledManager, public ManagerInstance<TimerManager> {
public:
    TimerManager() : JournaledManager("TimerManager") {}

    // Appends; the same timer may be listed more than once.
    void AddTimer(std::shared_ptr<ITimer> timer);
    // Removes the first entry that is this very timer; true when one was.
    bool RemoveTimer(const ITimer* timer);
    // The soft restart: empties the list without telling the timers, whose
    // flags stay as they were; only a new Start() lists one again.
    void Reset() override;

    // One tick of every listed timer, by position: a timer that leaves the
    // list during the tick lets the next one slide into its place, and that
    // one waits for the next frame.
    void UpdateTimers();
    void OnLateUpdate() override { UpdateTimers(); }

    const std::vector<std::shared_ptr<ITimer>>& TimerList() const { return mTimerList; }

private:
    std::vector<std::shared_ptr<ITimer>> mTimerList;
};

}  // namespace FrameWork
