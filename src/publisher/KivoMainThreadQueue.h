#pragma once
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

// The bridge's main-thread queue: kit threads append, the main thread runs
// one action per frame. The lock is held only to append or to take the
// head, never while an action runs, so an action may post more.
class KivoMainThreadQueue {
public:
    using Action = std::function<void()>;

    // Any thread.
    void Post(Action action);
    // Main thread: removes the head, if any, and runs it unless it is empty.
    // An action that throws is dropped with a debug line. Answers whether an
    // action was taken.
    bool RunOne();
    size_t Count() const;

private:
    mutable std::mutex m_mutex;
    std::deque<Action> m_actions;
};
