/*
 * Runs an action on its own thread and turns whatever it throws into a stored error text.
 */
#include "publisher/KivoWaitForThreadedTask.h"

#include <exception>

KivoWaitForThreadedTask::KivoWaitForThreadedTask(std::function<void()> action) {
    m_thread = std::thread([this, action = std::move(action)] {
        try {
            action();
        } catch (const std::exception& e) {
            m_failed = true;
            m_error = e.what();
        } catch (...) {
            m_failed = true;
            m_error = "unknown error";
        }
        // Must come last: the release pairs with the acquire in keepWaiting, which makes the error
        // fields readable.
        isRunning.store(false, std::memory_order_release);
    });
}

KivoWaitForThreadedTask::~KivoWaitForThreadedTask() {
    if (m_thread.joinable()) m_thread.join();
}
