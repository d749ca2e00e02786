#pragma once
#include <any>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/Singleton.h"

namespace FrameWork {

class CommonEventSet;

// One queued fire.
using MainThreadFireMsgDelete = std::function<void()>;

// The main-thread queue of message fires made on other threads. The
// application object drains it first thing in every frame step.
class EventMsgCenter : public Singleton<EventMsgCenter> {
public:
    // Any thread: enqueues under the lock.
    void FireMsgMainThread(MainThreadFireMsgDelete adddelegate);
    // Any thread: the queued call of `FireMsg(name, value)` on the set behind
    // `set` (skipped once that is null), kept as its parts rather than a
    // closure so that queueing it allocates nothing for a short name.
    void FireMsgMainThread(std::shared_ptr<CommonEventSet*> set, std::string name, std::any value);
    // Main thread: runs queued calls until the queue is empty, swallowing
    // their exceptions. The lock is held for the whole drain, so a fire queued
    // by a callback (same thread, the lock is re-entrant) runs in this drain,
    // while another thread's fire waits and runs in the next one.
    void Update();
    // Calls waiting for the next drain.
    size_t Count() const;

private:
    // One queued call, one cache line: a message fire of a set, or (with no
    // set) any other call, carried in `value`.
    struct Queued {
        std::shared_ptr<CommonEventSet*> set;
        std::any value;
        std::string name;
    };
    void Run(Queued& queued);

    // First in, first out. A drain takes the whole queue and runs it in
    // place; calls queued meanwhile (by the drain's own thread, the only one
    // that can take the lock) gather in a fresh queue that the same drain
    // runs next. The storage is kept for the next frames unless a burst made
    // it large.
    std::vector<Queued> _delegates;
    std::vector<Queued> m_draining;
    size_t m_drainNext = 0;
    int m_depth = 0;  // drains running on the draining thread
    static inline std::recursive_mutex m_lockObject;
};

}  // namespace FrameWork
