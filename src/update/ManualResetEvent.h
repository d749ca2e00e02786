#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace FrameWork::HttpDownLoad {

// An event that stays signalled until reset: the run event of a download
// handle (signalled = running) and the speed gate (signalled = open). Owners
// hand it out through shared ownership, so a waiter that wakes after its
// owner let go still finds it alive.
class ManualResetEvent {
public:
    explicit ManualResetEvent(bool signalled) : m_signalled(signalled) {}

    void Set();
    void Reset();
    bool IsSet() const;
    // Blocks while reset.
    void Wait() const;
    // False when still reset after `timeout`.
    bool WaitFor(std::chrono::milliseconds timeout) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_signalled;
};

}  // namespace FrameWork::HttpDownLoad
