/*
 * Handles completion callbacks and the countdown of deferred jobs. Complete flips the done state
 * once and then delivers the callbacks.
 */
#include "platform/host/AsyncOperation.h"

namespace host {

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> callback) {
    if (!callback) return;
    if (m_done) {
        callback(*this);
        return;
    }
    m_callbacks.push_back(std::move(callback));
}

void AsyncOperation::Complete() {
    if (m_done) return;
    m_done = true;
    m_progress = 1.0f;
    // The list is detached first: a callback that adds another one finds m_done set, and the new
    // one runs at once without disturbing this loop.
    auto callbacks = std::move(m_callbacks);
    m_callbacks.clear();
    // Keeps the operation alive if a callback drops the last outside reference; the object must
    // therefore be owned by a shared_ptr.
    auto keepAlive = shared_from_this();
    for (auto& cb : callbacks) cb(*this);
}

bool DeferredOperation::Advance() {
    // With m_frames 3, two calls answer false and the third runs the job.
    if (--m_frames > 0) return false;
    if (m_job) {
        auto job = std::move(m_job);
        m_job = nullptr;
        job();
    }
    return true;
}

}  // namespace host
