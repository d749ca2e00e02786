#include "framework/JobAutoResetEvent.h"

namespace FrameWork::JobSystem {

void AutoResetEvent::Set() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = true;
    }
    m_cond.notify_one();
}

bool AutoResetEvent::WaitOne(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_cond.wait_for(lock, timeout, [this] { return m_set; })) return false;
    m_set = false;
    return true;
}

}  // namespace FrameWork::JobSystem
