#pragma once
#include <any>
#include <deque>
#include <functional>
#include <mutex>

namespace FrameWork::HttpDownLoad {

// The queue through which download and repair workers hand work to the main
// thread; the download host drains it once per frame.
class OneThreadSynchronizationContext {
public:
    using Action = std::function<void()>;

    static OneThreadSynchronizationContext& Instance();

    // Any thread. Never runs the callback in the caller, even on the main
    // thread.
    void Post(std::function<void(const std::any&)> callback, std::any state);
    void Post(Action action);
    // Main thread: runs the queued actions, those posted meanwhile included,
    // until the queue is empty. An action's exception ends this drain and
    // reaches the caller; the actions still queued run at the next drain.
    void Update();
    size_t Count() const;

private:
    OneThreadSynchronizationContext() = default;
    bool TryTake(Action& action);

    mutable std::mutex m_mutex;
    std::deque<Action> _queue;
    Action _executeFunc;
};

}  // namespace FrameWork::HttpDownLoad
