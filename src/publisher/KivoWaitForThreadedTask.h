#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "platform/host/Routine.h"

// A routine's wait on work of a thread of its own. The thread starts with
// the waiter and clears `isRunning` once the action has returned, so the
// routine resumes on the first frame after. The action must touch nothing
// but what it owns; the flag is atomic because the main thread polls it.
class KivoWaitForThreadedTask : public host::Waiter {
public:
    explicit KivoWaitForThreadedTask(std::function<void()> action);
    // Waits for the thread: a routine stopped early must not leave it
    // running over buffers the routine owned.
    ~KivoWaitForThreadedTask() override;
    KivoWaitForThreadedTask(const KivoWaitForThreadedTask&) = delete;
    KivoWaitForThreadedTask& operator=(const KivoWaitForThreadedTask&) = delete;

    bool keepWaiting() const { return isRunning.load(std::memory_order_acquire); }
    bool KeepWaiting() override { return keepWaiting(); }

    // Once the wait is over: whether the action raised, and what.
    bool Failed() const { return m_failed; }
    const std::string& Error() const { return m_error; }

    std::atomic<bool> isRunning{true};

private:
    // Written by the thread before it clears the flag.
    bool m_failed = false;
    std::string m_error;
    std::thread m_thread;
};
