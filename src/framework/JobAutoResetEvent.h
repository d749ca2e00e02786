#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace FrameWork::JobSystem {

// An event that lets one waiter through per Set and then closes again by
// itself. Sets that meet no waiter collapse into one. A Set with nobody
// waiting touches no lock, since every enqueue of the scheduler sets one.
class AutoResetEvent {
public:
    explicit AutoResetEvent(bool initiallySet = false) : m_set(initiallySet) {}
    AutoResetEvent(const AutoResetEvent&) = delete;
    AutoResetEvent& operator=(const AutoResetEvent&) = delete;

    void Set();
    // True when the event was set within `timeout` (and is closed again).
    bool WaitOne(std::chrono::milliseconds timeout);

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::atomic<bool> m_set;
    std::atomic<int> m_waiters{0};
};

}  // namespace FrameWork::JobSystem
