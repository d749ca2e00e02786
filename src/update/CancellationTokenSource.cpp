#include "update/CancellationTokenSource.h"

namespace FrameWork::HttpDownLoad {

void CancellationTokenSource::Cancel() {
    // The actions run under the lock, so Unregister waits for a running one
    // before its owner goes away. They only abort transfers and never block.
    std::lock_guard lock(m_mutex);
    if (m_cancelled.exchange(true, std::memory_order_acq_rel)) return;
    for (auto& [id, action] : m_actions) {
        try {
            action();
        } catch (...) {
        }
    }
    m_actions.clear();
}

int CancellationTokenSource::Register(std::function<void()> action) {
    std::lock_guard lock(m_mutex);
    if (m_cancelled.load(std::memory_order_acquire)) {
        try {
            action();
        } catch (...) {
        }
        return 0;
    }
    int id = m_nextId++;
    m_actions.emplace(id, std::move(action));
    return id;
}

void CancellationTokenSource::Unregister(int id) {
    if (id == 0) return;
    std::lock_guard lock(m_mutex);
    m_actions.erase(id);
}

}  // namespace FrameWork::HttpDownLoad
