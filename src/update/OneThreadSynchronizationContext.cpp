/*
 * Passes work between threads through a mutex-guarded queue, run in posting order by whichever
 * thread calls Update. Empty actions are dropped on posting, so Update can call what it takes
 * without a check.
 */
#include "update/OneThreadSynchronizationContext.h"

namespace FrameWork::HttpDownLoad {

OneThreadSynchronizationContext& OneThreadSynchronizationContext::Instance() {
    static OneThreadSynchronizationContext instance;
    return instance;
}

void OneThreadSynchronizationContext::Post(std::function<void(const std::any&)> callback, std::any state) {
    // Tested here because the lambda built below is never empty, so the other overload could not
    // notice a missing callback.
    if (!callback) return;
    Post([callback = std::move(callback), state = std::move(state)] { callback(state); });
}

void OneThreadSynchronizationContext::Post(Action action) {
    if (!action) return;
    std::lock_guard lock(m_mutex);
    _queue.push_back(std::move(action));
}

bool OneThreadSynchronizationContext::TryTake(Action& action) {
    std::lock_guard lock(m_mutex);
    if (_queue.empty()) return false;
    action = std::move(_queue.front());
    _queue.pop_front();
    return true;
}

void OneThreadSynchronizationContext::Update() {
    // Runs outside the lock: actions post more work.
    while (TryTake(_executeFunc)) {
        // Moved to a local so that a nested Update can reuse the member without destroying the
        // action that is still running.
        Action running = std::move(_executeFunc);
        _executeFunc = nullptr;
        running();
    }
}

size_t OneThreadSynchronizationContext::Count() const {
    std::lock_guard lock(m_mutex);
    return _queue.size();
}

}  // namespace FrameWork::HttpDownLoad
