#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <mutex>

namespace FrameWork::HttpDownLoad {

// The cancellation behind a download handle. Cancelling is final; what is
// registered runs once, at the cancel (or at once when registered after it),
// so a transfer blocked in a read is aborted instead of waiting for its
// time-out. Thread-safe; shared by the handle and the host's set of live
// sources.
class CancellationTokenSource {
public:
    void Cancel();
    bool IsCancellationRequested() const { return m_cancelled.load(std::memory_order_acquire); }
    // Registration id, or 0 when the source was already cancelled (the
    // action has then run in this call).
    int Register(std::function<void()> action);
    // Once this returns, the action is not running and never will: a cancel
    // that is running it is waited for.
    void Unregister(int id);
    // Marks the source released; it stays usable for those still holding it.
    void Dispose() { m_disposed.store(true, std::memory_order_release); }
    bool IsDisposed() const { return m_disposed.load(std::memory_order_acquire); }

private:
    mutable std::mutex m_mutex;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_disposed{false};
    std::map<int, std::function<void()>> m_actions;
    int m_nextId = 1;
};

}  // namespace FrameWork::HttpDownLoad
