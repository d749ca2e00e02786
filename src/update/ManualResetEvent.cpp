/*
 * Keeps a flag under a mutex and pairs it with a condition variable. Both waits test the flag as
 * their predicate, so an event already set returns at once and a spurious wake-up lets nobody
 * through.
 */
#include "update/ManualResetEvent.h"

namespace FrameWork::HttpDownLoad {

void ManualResetEvent::Set() {
    {
        std::lock_guard lock(m_mutex);
        m_signalled = true;
    }
    m_changed.notify_all();
}

void ManualResetEvent::Reset() {
    std::lock_guard lock(m_mutex);
    m_signalled = false;
}

bool ManualResetEvent::IsSet() const {
    std::lock_guard lock(m_mutex);
    return m_signalled;
}

void ManualResetEvent::Wait() const {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_signalled; });
}

bool ManualResetEvent::WaitFor(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [this] { return m_signalled; });
}

}  // namespace FrameWork::HttpDownLoad
