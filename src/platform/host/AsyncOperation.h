#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host {

// A piece of host work that completes on a later frame. The host advances
// pending operations once per frame at a fixed point of Step (before the
// per-frame notices), so a completion is never delivered inside the call that
// started it. Completion callbacks run in the order they were added.
class AsyncOperation : public std::enable_shared_from_this<AsyncOperation> {
public:
    virtual ~AsyncOperation() = default;

    bool IsDone() const { return m_done; }
    float Progress() const { return m_done ? 1.0f : m_progress; }
    // Called once when the operation completes (at once when already done).
    void OnCompleted(std::function<void(AsyncOperation&)> callback);

    // Host side: advance one frame; answer true when the operation is finished.
    virtual bool Advance() = 0;
    // Marks the operation done and runs the completion callbacks.
    void Complete();

protected:
    float m_progress = 0.0f;

private:
    bool m_done = false;
    std::vector<std::function<void(AsyncOperation&)>> m_callbacks;
};

// An operation that finishes on the first frame it is advanced, running a job
// at that point: the common case for host work that is synchronous inside but
// must look asynchronous to callers.
class DeferredOperation : public AsyncOperation {
public:
    explicit DeferredOperation(std::function<void()> job, int frames = 1)
        : m_job(std::move(job)), m_frames(frames) {}
    bool Advance() override;

private:
    std::function<void()> m_job;
    int m_frames;
};

}  // namespace host
