#pragma once
#include <concepts>
#include <coroutine>
#include <cstddef>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

#include "framework/JobYields.h"

namespace FrameWork::JobSystem {

template <class T>
struct IsJobSleep : std::false_type {};
template <class T>
struct IsJobSleep<std::shared_ptr<T>> : std::is_base_of<JobYields::BaseJobYield, T> {};

// What the last step of a job yielded.
struct JobStep {
    enum class Kind {
        Nothing,         // null, or the routine ended: the job is finished
        SwitchToWorker,  // go on on a worker
        SwitchToMain,    // go on on the main thread
        Yield,           // go to the back of the same queue
        Sleep,           // sleep while `sleep->ShouldYield()`
        Other,           // any other value: go on at once
    };
    Kind kind = Kind::Nothing;
    std::shared_ptr<JobYields::BaseJobYield> sleep;
};

// A job: a coroutine of steps. Each `co_yield` ends a step and says where the
// next one runs (a JobYields marker, a BaseJobYield to sleep on, nullptr to
// end the job, or any other value to go on). A job moves between threads
// with its queue, so a step must not rely on the thread it started on.
class JobRoutine {
public:
    struct promise_type {
        JobStep step;
        std::exception_ptr error;

        JobRoutine get_return_object() {
            return JobRoutine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::suspend_always yield_value(const JobYieldMarker& marker) {
            switch (marker.GetKind()) {
                case JobYieldMarker::Kind::SwitchToWorker:
                    step.kind = JobStep::Kind::SwitchToWorker;
                    break;
                case JobYieldMarker::Kind::SwitchToMain:
                    step.kind = JobStep::Kind::SwitchToMain;
                    break;
                case JobYieldMarker::Kind::Yield:
                    step.kind = JobStep::Kind::Yield;
                    break;
            }
            return {};
        }
        template <class T>
        requires std::derived_from<T, JobYields::BaseJobYield> std::suspend_always yield_value(
            std::shared_ptr<T> sleep) {
            // A null condition is a null value: it ends the job.
            step.kind = sleep ? JobStep::Kind::Sleep : JobStep::Kind::Nothing;
            step.sleep = std::move(sleep);
            return {};
        }
        std::suspend_always yield_value(std::nullptr_t) {
            step.kind = JobStep::Kind::Nothing;
            return {};
        }
        template <class T>
        requires(!std::is_convertible_v<T, const JobYieldMarker&> &&
                 !std::is_null_pointer_v<std::decay_t<T>> &&
                 !IsJobSleep<std::decay_t<T>>::value) std::suspend_always yield_value(T&&) {
            step.kind = JobStep::Kind::Other;
            return {};
        }
    };

    JobRoutine() = default;
    explicit JobRoutine(std::coroutine_handle<promise_type> handle) : m_handle(handle) {}
    JobRoutine(JobRoutine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    JobRoutine& operator=(JobRoutine&& other) noexcept;
    JobRoutine(const JobRoutine&) = delete;
    JobRoutine& operator=(const JobRoutine&) = delete;
    ~JobRoutine();

    bool Valid() const { return static_cast<bool>(m_handle); }
    bool Done() const { return !m_handle || m_handle.done(); }

    // Runs the next step on the calling thread: false when the job had no
    // further step. A step's exception is rethrown here, and the job is then
    // done.
    bool MoveNext();
    // What the last step yielded (Nothing before the first and after the end).
    const JobStep& Current() const;

private:
    std::coroutine_handle<promise_type> m_handle;
};

}  // namespace FrameWork::JobSystem
