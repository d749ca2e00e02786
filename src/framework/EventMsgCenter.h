#pragma once
#include <deque>
#include <functional>
#include <mutex>

#include "framework/Singleton.h"

namespace FrameWork {

// One queued fire.
using MainThreadFireMsgDelete = std::function<void()>;

// The main-thread queue of message fires made on other threads. The
// application object drains it first thing in every frame step.
class EventMsgCenter : public Singleton<EventMsgCenter> {
public:
    // Any thread: enqueues under the lock.
    void FireMsgMainThread(MainThreadFireMsgDelete adddelegate);
    // Main thread: runs queued calls until the queue is empty, swallowing
    // their exceptions. The lock is held for the whole drain, so a fire queued
    // by a callback (same thread, the lock is re-entrant) runs in this drain,
    // while another thread's fire waits and runs in the next one.
    void Update();
    // Calls waiting for the next drain.
    size_t Count() const;

private:
    std::deque<MainThreadFireMsgDelete> _delegates;
    static inline std::recursive_mutex m_lockObject;
};

}  // namespace FrameWork
