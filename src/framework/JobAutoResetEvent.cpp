#include "framework/JobAutoResetEvent.h"

namespace FrameWork::JobSystem {

void AutoResetEvent::Set() {
    // Already set: the Set that opened it wakes the waiter.
    if (m_set.exchange(true)) return;
    // A waiter that registers after this load sees the event open before it
    // sleeps (both sides are sequentially consistent).
    if (m_waiters.load() == 0) return;
    { std::lock_guard<std::mutex> lock(m_mutex); }
    m_cond.notify_one();
}

bool AutoResetEvent::WaitOne(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_waiters.fetch_add(1);
    bool opened = m_cond.wait_for(lock, timeout, [this] { return m_set.exchange(false); });
    m_waiters.fetch_sub(1);
    return opened;
}

}  // namespace FrameWork::JobSystem
