/*
 * Owns a job's coroutine frame and steps it: MoveNext resumes it up to the next co_yield, and
 * Current reports what that yielded.
 */
#include "framework/JobRoutine.h"

namespace FrameWork::JobSystem {

namespace {
const JobStep kFinished{};
}

JobRoutine& JobRoutine::operator=(JobRoutine&& other) noexcept {
    if (this != &other) {
        if (m_handle) m_handle.destroy();
        m_handle = std::exchange(other.m_handle, {});
    }
    return *this;
}

JobRoutine::~JobRoutine() {
    if (m_handle) m_handle.destroy();
}

bool JobRoutine::MoveNext() {
    if (Done()) return false;
    promise_type& promise = m_handle.promise();
    // Cleared first, so a step that ends without yielding reads as Nothing, with no old sleep
    // condition.
    promise.step = JobStep{};
    m_handle.resume();
    if (promise.error) std::rethrow_exception(std::exchange(promise.error, nullptr));
    return !m_handle.done();
}

const JobStep& JobRoutine::Current() const {
    return Done() ? kFinished : m_handle.promise().step;
}

}  // namespace FrameWork::JobSystem
