/*
 * Hands actions from other threads to the main thread, first in, first out, one for each RunOne
 * call.
 */
#include "publisher/KivoMainThreadQueue.h"

#include <exception>

#include "framework/LMDebuger.h"

void KivoMainThreadQueue::Post(Action action) {
    std::lock_guard lock(m_mutex);
    m_actions.push_back(std::move(action));
}

bool KivoMainThreadQueue::RunOne() {
    Action action;
    {
        std::lock_guard lock(m_mutex);
        if (m_actions.empty()) return false;
        // Moved out under the lock so that the call below needs no lock.
        action = std::move(m_actions.front());
        m_actions.pop_front();
    }
    // Calling an empty std::function would throw; it still counts as taken.
    if (!action) return true;
    try {
        action();
    } catch (const std::exception& e) {
        FrameWork::LMDebuger::Log(std::string("A queued kit answer failed and was dropped: ") + e.what());
    } catch (...) {
        FrameWork::LMDebuger::Log("A queued kit answer failed and was dropped.");
    }
    return true;
}

size_t KivoMainThreadQueue::Count() const {
    std::lock_guard lock(m_mutex);
    return m_actions.size();
}
