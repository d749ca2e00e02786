/*
 * Runs posted functions on up to six lazily started threads, each with its own queue ordered by
 * due time. Post picks a slot, starts its worker if needed, counts the work as pending and queues
 * it; the worker takes the count down once the work has run. WaitIdle sleeps on that one count,
 * shared by all the threads. Shutdown takes the workers out of the pool, joins them and takes off
 * the count for what did not run.
 */
#include "platform/android/JavaThreads.h"

#include <array>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/android/JavaJournal.h"

namespace android {

namespace {

using Clock = std::chrono::steady_clock;

// Work posted and not yet finished, over all threads: what WaitIdle waits on.
struct Pending {
    std::mutex mutex;
    std::condition_variable idle;
    size_t count = 0;

    void Add() {
        std::lock_guard lock(mutex);
        ++count;
    }
    void Done(size_t n = 1) {
        std::lock_guard lock(mutex);
        count -= n;
        if (count == 0) idle.notify_all();
    }
};

Pending& ThePending() {
    static Pending pending;
    return pending;
}

class Worker {
public:
    // The thread starts inside this initializer list and uses the other members at once, so
    // m_thread has to stay the last one declared.
    explicit Worker(std::string label) : m_label(std::move(label)), m_thread([this] { Run(); }) {}
    ~Worker() {
        if (m_thread.joinable()) Stop();
    }

    void Post(std::function<void()> work, Clock::time_point due) {
        {
            std::lock_guard lock(m_mutex);
            // The sequence number breaks ties: two pieces due at the same instant get keys such as
            // (t, 0) and (t, 1) and run in that order.
            m_queue.emplace(std::make_pair(due, m_seq++), std::move(work));
        }
        m_wake.notify_one();
    }

    // Joins the thread; answers how many pieces of work were dropped.
    size_t Stop() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
        size_t dropped = m_queue.size();
        m_queue.clear();
        return dropped;
    }

private:
    void Run() {
        SetThreadLabel(m_label);
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_stop) return;
            if (m_queue.empty()) {
                m_wake.wait(lock);
                continue;
            }
            auto head = m_queue.begin();
            if (head->first.first > Clock::now()) {
                // Wakes early for a new post or a stop; the loop then looks at the head again, as
                // the new work may be due sooner.
                m_wake.wait_until(lock, head->first.first);
                continue;
            }
            auto work = std::move(head->second);
            m_queue.erase(head);
            lock.unlock();
            try {
                if (work) work();
            } catch (...) {
                // A Java thread's uncaught exception ends that piece of work only.
            }
            // Captured objects are let go before the count drops, so WaitIdle does not return
            // while this thread still holds them.
            work = nullptr;
            ThePending().Done();
            lock.lock();
        }
    }

    std::string m_label;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<std::pair<Clock::time_point, uint64_t>, std::function<void()>> m_queue;
    uint64_t m_seq = 0;
    bool m_stop = false;
    std::thread m_thread;
};

constexpr size_t WorkerCount = JavaThreads::KitThreadCount + 2;

struct Pool {
    std::mutex mutex;
    std::array<std::unique_ptr<Worker>, WorkerCount> workers;
    bool stopping = false;
};

Pool& ThePool() {
    // The pending count is made first so that it outlives the pool (and the
    // threads a process leaves running at exit, which the pool joins).
    ThePending();
    static Pool pool;
    return pool;
}

size_t Slot(JavaThreads::Which thread, int kitIndex) {
    switch (thread) {
        case JavaThreads::Which::Ui:
            return JavaThreads::KitThreadCount;
        case JavaThreads::Which::Plugin:
            return JavaThreads::KitThreadCount + 1;
        case JavaThreads::Which::Kit:
            break;
    }
    int n = JavaThreads::KitThreadCount;
    // The added n handles negative indexes: -1 gives (-1 + 4) % 4 = 3, which is "kit-4"; 5 gives
    // 1, which is "kit-2".
    return static_cast<size_t>(((kitIndex % n) + n) % n);
}

}  // namespace

std::string JavaThreads::Label(Which thread, int kitIndex) {
    size_t slot = Slot(thread, kitIndex);
    if (slot == KitThreadCount) return "ui";
    if (slot == KitThreadCount + 1) return "plugin";
    return "kit-" + std::to_string(slot + 1);
}

void JavaThreads::Post(Which thread, std::function<void()> work, std::chrono::milliseconds delay,
                       int kitIndex) {
    size_t slot = Slot(thread, kitIndex);
    auto& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    if (pool.stopping) return;
    auto& worker = pool.workers[slot];
    if (!worker) worker = std::make_unique<Worker>(Label(thread, kitIndex));
    // Counted before queueing: a worker that finished first would take the unsigned count below
    // zero.
    ThePending().Add();
    worker->Post(std::move(work), Clock::now() + delay);
}

bool JavaThreads::WaitIdle(std::chrono::milliseconds timeout) {
    auto& pending = ThePending();
    std::unique_lock lock(pending.mutex);
    // Work that posts more work does so before its own Done, so the count does not touch zero
    // between the two.
    return pending.idle.wait_for(lock, timeout, [&] { return pending.count == 0; });
}

void JavaThreads::Shutdown() {
    auto& pool = ThePool();
    std::array<std::unique_ptr<Worker>, WorkerCount> workers;
    {
        std::lock_guard lock(pool.mutex);
        pool.stopping = true;
        workers.swap(pool.workers);
    }
    // Joined outside the pool lock, because work still running may call Post, which takes that
    // lock; with stopping set, such a Post returns without queueing.
    size_t dropped = 0;
    for (auto& worker : workers)
        if (worker) dropped += worker->Stop();
    workers = {};
    if (dropped) ThePending().Done(dropped);
    std::lock_guard lock(pool.mutex);
    pool.stopping = false;
}

}  // namespace android
