#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "update/CancellationTokenSource.h"
#include "update/ManualResetEvent.h"

namespace FrameWork::HttpDownLoad {

// The caller's handle on one or more downloads (a list's workers share their
// list's handle): pause, resume and cancel from any thread. The run event
// and the cancellation source are made on first use, once, even when two
// threads ask together, and live on through shared ownership after Dispose,
// so that a worker still waking from them finds them valid. Held through
// shared ownership.
class DownloadHandler {
public:
    DownloadHandler() = default;
    ~DownloadHandler();
    DownloadHandler(const DownloadHandler&) = delete;
    DownloadHandler& operator=(const DownloadHandler&) = delete;

    // The handle's cancellation source, made through the download host (which
    // records it in its set of live sources) on first use.
    std::shared_ptr<CancellationTokenSource> CancellationToken();
    bool IsCancellationRequested() const;

    // Returns at once when cancelled or disposed; otherwise blocks while paused.
    void WaitOne();
    // Lifts the global speed block and pauses; nothing once cancelled.
    void Stop();
    // Nothing once cancelled.
    void Resume();
    // Final: lifts the global speed block, wakes paused workers, cancels.
    void Cancel();
    // Leaves the host's set of live sources and releases the events; paused
    // workers wake.
    void Dispose();
    bool IsDisposed() const { return m_disposed.load(std::memory_order_acquire); }
    bool IsPaused() const;

    // A per-handle limit that only SpeedLimit reports; downloads consult the
    // global limit.
    void SetSpeedLimit(float limit);
    float SpeedLimit() const;

private:
    std::shared_ptr<ManualResetEvent> RunEvent();

    mutable std::mutex m_lock;
    std::shared_ptr<CancellationTokenSource> m_source;
    std::shared_ptr<ManualResetEvent> m_runEvent;
    std::optional<float> _speedLimit;
    std::atomic<bool> m_disposed{false};
};

}  // namespace FrameWork::HttpDownLoad
