#pragma once
#include <atomic>
#include <functional>
#include <memory>

namespace FrameWork {

// The scripts' end of a repair worker: the progress and result callbacks,
// always called on the main thread through the downloader's main-thread
// queue, and the share of the work already done. Workers report from their
// threads; the share is atomic because they raise it while others read it.
// Held through shared ownership.
class ExecuteHandler : public std::enable_shared_from_this<ExecuteHandler> {
public:
    using ProgressCallBack = std::function<void(float)>;
    using ResultCallBack = std::function<void(bool)>;

    ExecuteHandler() = default;
    ExecuteHandler(const ExecuteHandler&) = delete;
    ExecuteHandler& operator=(const ExecuteHandler&) = delete;

    // Main thread only (the queue runs them there).
    ProgressCallBack Progress;
    ResultCallBack Result;

    // Any thread. Posts Result(state), made when the call runs, when Result
    // is set then.
    void ReportResult(bool state);
    // Any thread. The share done so far plus `ratio`, taken now, posted to
    // Progress.
    void ReportProgress(float ratio);
    // Any thread. Raises the share done; it only grows.
    void MarkRatio(float ratio);
    float ProgressRatio() const { return _progressRatio.load(std::memory_order_acquire); }

private:
    std::atomic<float> _progressRatio{0.0f};
};

}  // namespace FrameWork
