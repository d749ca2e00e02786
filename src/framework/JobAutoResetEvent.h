#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace FrameWork::JobSystem {

// An event that lets one waiter through per Set and then closes again by
// itself. Sets that meet no waiter collapse into one.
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
    bool m_set;
};

}  // namespace FrameWork::JobSystem
