#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>

namespace host {

class Component;
class AsyncOperation;
class RoutineTask;

// A routine waits on something the host re-checks every frame; it resumes the
// first time KeepWaiting() answers false. Polled once when yielded on, then
// once per frame in the routine phase.
class Waiter {
public:
    virtual ~Waiter() = default;
    virtual bool KeepWaiting() = 0;
};

// What a suspended routine waits for.
struct WaitNextFrame {};
struct WaitFrames {
    int count = 1;
};
struct WaitSeconds {
    double seconds = 0;
};
struct WaitUnscaledSeconds {
    double seconds = 0;
};
struct WaitFixedStep {};
struct WaitEndOfFrame {};
struct WaitUntil {
    std::function<bool()> done;
};

using RoutineHandle = std::shared_ptr<RoutineTask>;

// The coroutine type of every host routine. A Routine is inert until it is
// started on a component (Component::StartRoutine) or awaited by a running
// routine; in both cases its first step runs inside that call. Awaiting a
// nested routine resumes the caller as soon as the nested one ends, and an
// exception leaving the nested routine is rethrown at the caller's co_await.
class Routine {
public:
    struct promise_type {
        RoutineTask* task = nullptr;
        std::coroutine_handle<> parent;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        // Every awaitable a routine may co_await.
        auto await_transform(WaitNextFrame w);
        auto await_transform(WaitFrames w);
        auto await_transform(WaitSeconds w);
        auto await_transform(WaitUnscaledSeconds w);
        auto await_transform(WaitFixedStep w);
        auto await_transform(WaitEndOfFrame w);
        auto await_transform(WaitUntil w);
        auto await_transform(std::shared_ptr<Waiter> w);
        auto await_transform(std::shared_ptr<AsyncOperation> op);
        auto await_transform(RoutineHandle started);
        auto await_transform(Routine&& nested);
    };

    Routine() = default;
    explicit Routine(std::coroutine_handle<promise_type> h) : m_handle(h) {}
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(m_handle); }
    bool Done() const { return !m_handle || m_handle.done(); }
    std::coroutine_handle<promise_type> Handle() const { return m_handle; }
    std::coroutine_handle<promise_type> Release() { return std::exchange(m_handle, {}); }

private:
    void Reset() {
        if (m_handle) m_handle.destroy();
        m_handle = {};
    }
    std::coroutine_handle<promise_type> m_handle;
};

// The wait a suspended routine is parked on.
struct RoutineWait {
    enum class Kind {
        None,
        NextFrame,
        Frames,
        Seconds,
        UnscaledSeconds,
        FixedStep,
        EndOfFrame,
        Until,
        Waiter,
        Async,
        Join
    };
    Kind kind = Kind::None;
    long long frame = 0;  // frame the wait began (NextFrame) or ends (Frames)
    double until = 0;     // time the wait ends (Seconds, UnscaledSeconds)
    std::function<bool()> predicate;
    std::shared_ptr<Waiter> waiter;
    std::shared_ptr<AsyncOperation> op;
    RoutineHandle join;
};

// One started routine: the root coroutine, the innermost suspended frame and
// what it waits for. Owned by the host's scheduler and by the handles callers
// keep; stopping destroys the coroutine frames.
class RoutineTask : public std::enable_shared_from_this<RoutineTask> {
public:
    RoutineTask(Component* owner, std::coroutine_handle<Routine::promise_type> root, std::string name);
    ~RoutineTask();

    bool IsDone() const { return m_done; }
    bool IsStopped() const { return m_stopped; }
    bool Finished() const { return m_done || m_stopped; }
    Component* Owner() const { return m_owner; }
    const std::string& Name() const { return m_name; }
    // Stops the routine; its frames are destroyed now or, when it is the one
    // running, as soon as it suspends.
    void Stop();

    // Scheduler side.
    void Resume();
    bool Ready(int phase) const;
    RoutineWait& Wait() { return m_wait; }
    void Park(std::coroutine_handle<> leaf, RoutineWait wait);
    void MarkDone() { m_done = true; }
    bool Running() const { return m_running; }
    void DetachOwner() { m_owner = nullptr; }

private:
    void DestroyFrames();
    Component* m_owner;
    std::coroutine_handle<Routine::promise_type> m_root;
    std::coroutine_handle<> m_leaf;
    RoutineWait m_wait;
    std::string m_name;
    bool m_done = false;
    bool m_stopped = false;
    bool m_running = false;
};

namespace detail {

// Shared awaiter for every plain wait: records the wait on the task and
// suspends unless it is already satisfied.
struct ParkAwaiter {
    RoutineWait wait;
    bool ready = false;
    bool await_ready() const noexcept { return ready; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() noexcept {}
};

ParkAwaiter MakeWait(WaitNextFrame);
ParkAwaiter MakeWait(WaitFrames);
ParkAwaiter MakeWait(WaitSeconds);
ParkAwaiter MakeWait(WaitUnscaledSeconds);
ParkAwaiter MakeWait(WaitFixedStep);
ParkAwaiter MakeWait(WaitEndOfFrame);
ParkAwaiter MakeWait(WaitUntil);
ParkAwaiter MakeWait(std::shared_ptr<Waiter>);
ParkAwaiter MakeWait(std::shared_ptr<AsyncOperation>);
ParkAwaiter MakeWait(RoutineHandle);

struct NestedAwaiter {
    Routine nested;
    bool await_ready() const noexcept { return !nested.Valid() || nested.Done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume();
};

}  // namespace detail

inline auto Routine::promise_type::await_transform(WaitNextFrame w) {
    return detail::MakeWait(w);
}
inline auto Routine::promise_type::await_transform(WaitFrames w) {
    return detail::MakeWait(w);
}
inline auto Routine::promise_type::await_transform(WaitSeconds w) {
    return detail::MakeWait(w);
}
inline auto Routine::promise_type::await_transform(WaitUnscaledSeconds w) {
    return detail::MakeWait(w);
}
inline auto Routine::promise_type::await_transform(WaitFixedStep w) {
    return detail::MakeWait(w);
}
inline auto Routine::promise_type::await_transform(WaitEndOfFrame w) {
    return detail::MakeWait(w);
}
inline auto Routine::promise_type::await_transform(WaitUntil w) {
    return detail::MakeWait(std::move(w));
}
inline auto Routine::promise_type::await_transform(std::shared_ptr<Waiter> w) {
    return detail::MakeWait(std::move(w));
}
inline auto Routine::promise_type::await_transform(std::shared_ptr<AsyncOperation> op) {
    return detail::MakeWait(std::move(op));
}
inline auto Routine::promise_type::await_transform(RoutineHandle started) {
    return detail::MakeWait(std::move(started));
}
inline auto Routine::promise_type::await_transform(Routine&& nested) {
    return detail::NestedAwaiter{std::move(nested)};
}

}  // namespace host
