/*
 * Runs coroutines as tasks that park on a wait and are resumed once that wait is over. Each
 * co_await becomes a RoutineWait through MakeWait, ParkAwaiter stores it on the task together with
 * the suspended frame, Ready tests it for a given phase, and Resume continues the stored frame.
 * Nested routines share the task of their caller and hand control back when they end. The task
 * owns the root frame, and destroying it takes the nested frames along.
 */
#include "platform/host/Routine.h"

#include <stdexcept>

#include "platform/host/AsyncOperation.h"
#include "platform/host/Host.h"

namespace host {

namespace {

std::string DescribeException(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    auto& promise = h.promise();
    // An error in a nested routine is not logged here; NestedAwaiter::await_resume rethrows it in
    // the parent.
    if (promise.parent) return promise.parent;  // the awaiting routine goes on at once
    RoutineTask* task = promise.task;
    if (task) {
        // Only marks the task. The frames are still in use at this point, so Resume destroys them
        // once control is back there.
        task->MarkDone();
        if (promise.error) {
            std::string owner = task->Owner() ? task->Owner()->Name() : std::string("<none>");
            if (auto* hostPtr = Host::CurrentOrNull())
                hostPtr->Log(LogType::Exception,
                             "Routine '" + task->Name() + "' on '" + owner +
                                 "' ended by an exception: " + DescribeException(promise.error));
        }
    }
    // Returns control to whoever called resume().
    return std::noop_coroutine();
}

RoutineTask::RoutineTask(Component* owner, std::coroutine_handle<Routine::promise_type> root,
                         std::string name)
    : m_owner(owner), m_root(root), m_leaf(root), m_name(std::move(name)) {
    // Awaiters find the task through the promise, so this must be set before the first step.
    m_root.promise().task = this;
}

RoutineTask::~RoutineTask() {
    DestroyFrames();
}

void RoutineTask::DestroyFrames() {
    if (m_root) {
        m_root.destroy();  // destroys nested frames held by its awaiters too
        m_root = {};
        m_leaf = {};
    }
}

void RoutineTask::Stop() {
    if (m_done || m_stopped) return;
    m_stopped = true;
    // Dropping the wait releases the objects and callbacks it holds.
    m_wait = RoutineWait{};
    // Destroying a coroutine that is executing is undefined, so a routine stopping itself leaves
    // this to Resume.
    if (!m_running) DestroyFrames();
}

void RoutineTask::Park(std::coroutine_handle<> leaf, RoutineWait wait) {
    m_leaf = leaf;
    m_wait = std::move(wait);
}

void RoutineTask::Resume() {
    if (Finished() || !m_leaf) return;
    // The routine may drop the last outside handle to its own task while it runs; this copy keeps
    // the members below valid.
    auto keepAlive = shared_from_this();
    m_running = true;
    m_wait = RoutineWait{};
    // Copied because the routine parks again during the call and overwrites m_leaf.
    auto leaf = m_leaf;
    leaf.resume();
    m_running = false;
    // Also clears a wait that was parked after Stop had been called during the run.
    if (m_done || m_stopped) {
        DestroyFrames();
        m_wait = RoutineWait{};
    }
}

// phase: 0 routine phase after updates, 1 fixed step, 2 end of frame.
bool RoutineTask::Ready(int phase) const {
    if (Finished()) return false;
    auto& clock = Host::Current().Time();
    switch (m_wait.kind) {
        case RoutineWait::Kind::None:
            return phase == 0;
        case RoutineWait::Kind::NextFrame:
            // A wait begun in frame 10 is ready from frame 11. Frames stores its end instead: 3
            // frames from frame 10 gives 13, hence >= below.
            return phase == 0 && clock.frameCount > m_wait.frame;
        case RoutineWait::Kind::Frames:
            return phase == 0 && clock.frameCount >= m_wait.frame;
        case RoutineWait::Kind::Seconds:
            return phase == 0 && clock.time >= m_wait.until;
        case RoutineWait::Kind::UnscaledSeconds:
            return phase == 0 && clock.unscaledTime >= m_wait.until;
        case RoutineWait::Kind::FixedStep:
            return phase == 1;
        case RoutineWait::Kind::EndOfFrame:
            return phase == 2;
        case RoutineWait::Kind::Until:
            return phase == 0 && m_wait.predicate && m_wait.predicate();
        case RoutineWait::Kind::Waiter:
            // Each check in this phase calls KeepWaiting, so an implementation that counts calls
            // advances here.
            return phase == 0 && (!m_wait.waiter || !m_wait.waiter->KeepWaiting());
        case RoutineWait::Kind::Async:
            return phase == 0 && (!m_wait.op || m_wait.op->IsDone());
        case RoutineWait::Kind::Join:
            return phase == 0 && (!m_wait.join || m_wait.join->Finished());
    }
    return false;
}

namespace detail {

void ParkAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    RoutineTask* task = h.promise().task;
    // The task is missing when a routine's handle is resumed directly instead of through a
    // RoutineTask.
    if (!task) throw std::logic_error("a host routine awaited outside a started routine");
    task->Park(h, std::move(wait));
}

ParkAwaiter MakeWait(WaitNextFrame) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::NextFrame;
    w.frame = Host::Current().Time().frameCount;
    return ParkAwaiter{std::move(w), false};
}

ParkAwaiter MakeWait(WaitFrames f) {
    // A count of zero or less does not suspend at all.
    if (f.count <= 0) return ParkAwaiter{{}, true};
    RoutineWait w;
    w.kind = RoutineWait::Kind::Frames;
    w.frame = Host::Current().Time().frameCount + f.count;
    return ParkAwaiter{std::move(w), false};
}

ParkAwaiter MakeWait(WaitSeconds s) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Seconds;
    // The end time is fixed now. Zero seconds still suspends, until the next check in phase 0.
    w.until = Host::Current().Time().time + s.seconds;
    return ParkAwaiter{std::move(w), false};
}

ParkAwaiter MakeWait(WaitUnscaledSeconds s) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::UnscaledSeconds;
    w.until = Host::Current().Time().unscaledTime + s.seconds;
    return ParkAwaiter{std::move(w), false};
}

ParkAwaiter MakeWait(WaitFixedStep) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::FixedStep;
    return ParkAwaiter{std::move(w), false};
}

ParkAwaiter MakeWait(WaitEndOfFrame) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::EndOfFrame;
    return ParkAwaiter{std::move(w), false};
}

ParkAwaiter MakeWait(WaitUntil u) {
    // An empty function or a condition already true lets the routine go on without suspending.
    if (!u.done || u.done()) return ParkAwaiter{{}, true};
    RoutineWait w;
    w.kind = RoutineWait::Kind::Until;
    w.predicate = std::move(u.done);
    return ParkAwaiter{std::move(w), false};
}

ParkAwaiter MakeWait(std::shared_ptr<Waiter> waiter) {
    if (!waiter || !waiter->KeepWaiting()) return ParkAwaiter{{}, true};
    RoutineWait w;
    w.kind = RoutineWait::Kind::Waiter;
    w.waiter = std::move(waiter);
    return ParkAwaiter{std::move(w), false};
}

ParkAwaiter MakeWait(std::shared_ptr<AsyncOperation> op) {
    if (!op || op->IsDone()) return ParkAwaiter{{}, true};
    RoutineWait w;
    w.kind = RoutineWait::Kind::Async;
    w.op = std::move(op);
    return ParkAwaiter{std::move(w), false};
}

ParkAwaiter MakeWait(RoutineHandle started) {
    // Finished covers stopped tasks as well, so joining one does not hang.
    if (!started || started->Finished()) return ParkAwaiter{{}, true};
    RoutineWait w;
    w.kind = RoutineWait::Kind::Join;
    w.join = std::move(started);
    return ParkAwaiter{std::move(w), false};
}

std::coroutine_handle<> NestedAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    auto child = nested.Handle();
    // Both links must be set before the child runs: its waits park on the task, and its end
    // resumes the parent.
    child.promise().task = h.promise().task;
    child.promise().parent = h;
    // Makes the child the leaf until its own first wait replaces it.
    if (h.promise().task) h.promise().task->Park(child, RoutineWait{});
    return child;  // the nested routine's first step runs now
}

void NestedAwaiter::await_resume() {
    if (!nested.Valid()) return;
    auto h = nested.Handle();
    // The nested frame is about to be destroyed with this awaiter, so the task must not keep it as
    // its leaf. The caller's next wait sets a new one.
    if (h.promise().task) h.promise().task->Park(std::coroutine_handle<>{}, RoutineWait{});
    // Rethrown in the caller, so an uncaught error climbs level by level until the root logs it.
    if (h.promise().error) std::rethrow_exception(h.promise().error);
}

}  // namespace detail

}  // namespace host
