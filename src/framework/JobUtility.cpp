#include "framework/JobUtility.h"

#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/ExceptionText.h"
#include "framework/JobSystemCore.h"
#include "framework/LMDebuger.h"
#include "platform/host/Host.h"

namespace FrameWork::JobSystem {

namespace {

struct Worker {
    std::thread thread;
    std::future<void> ended;
};

// One thread's copy of the worker-queue list. The list only grows (by a
// start on the main thread), so a copy of the same length is current, and
// looking through the queues takes no lock of the list.
class QueueView {
public:
    using Queues = std::vector<std::shared_ptr<JobUtility::JobQueue>>;
    const Queues& Of(const JobUtility::SynchronizedList<std::shared_ptr<JobUtility::JobQueue>>& list) {
        if (m_queues.size() != list.Count()) m_queues = list.Snapshot();
        return m_queues;
    }

private:
    Queues m_queues;
};

}  // namespace

struct JobUtility::State {
    AutoResetEvent work_cvar;
    JobQueue _MainThreadQueue;
    SynchronizedList<std::shared_ptr<JobQueue>> _ReadyLists;
    SynchronizedQueue<SleepingJob> _SleepingJobs;
    std::optional<std::vector<Worker>> m_Workers;
    // Counted from before a worker looks for work until it is done with what
    // it found, so a job on its way from a queue to a worker is never
    // invisible to HasJobs.
    std::atomic<int> active_workers{0};
    std::atomic<bool> running{false};
    // Bumped by every start: a worker given up on by Shutdown leaves once its
    // step returns instead of joining a later run.
    std::atomic<unsigned> generation{0};
    // Bumped by every enqueue, so HasJobs can tell a job that moved between
    // queues while it looked from one that is truly gone.
    std::atomic<unsigned long long> handoffs{0};
    // The main thread's view of _ReadyLists.
    QueueView mainView;
    // Errors of steps run on workers, written to the host log on the main thread.
    std::mutex errorsLock;
    std::vector<std::string> workerErrors;
};

namespace {

using State = JobUtility::State;
using JobQueue = JobUtility::JobQueue;

int g_processorCount = 0;

// Main thread only: the host log is not for workers.
void WriteLog(host::LogType type, const std::string& text) {
    if (host::Host* current = host::Host::CurrentOrNull())
        current->Log(type, text);
    else if (type == host::LogType::Warning)
        LMDebuger::LogWarning(text);
    else
        LMDebuger::LogError(text);
}

void WriteError(const std::string& text) {
    WriteLog(host::LogType::Exception, text);
}

void FlushWorkerErrors(State& state) {
    std::vector<std::string> errors;
    {
        std::lock_guard<std::mutex> lock(state.errorsLock);
        errors.swap(state.workerErrors);
    }
    for (const auto& text : errors) WriteError(text);
}

void ReportStepError(State& state, bool onMain, const std::string& what) {
    std::string text = "Failed to run a job step: " + what + ".";
    if (onMain) {
        WriteError(text);
        return;
    }
    std::lock_guard<std::mutex> lock(state.errorsLock);
    state.workerErrors.push_back(std::move(text));
}

void Enqueue(State& state, JobRoutine job, JobQueue& queue) {
    queue.Enqueue(std::move(job));
    state.handoffs.fetch_add(1);
    state.work_cvar.Set();
}

// Main thread only (its callers all run there).
void EnqueueOnMostFree(State& state, JobRoutine job) {
    const QueueView::Queues& queues = state.mainView.Of(state._ReadyLists);
    if (queues.empty()) {
        Enqueue(state, std::move(job), state._MainThreadQueue);
        return;
    }
    JobQueue* candidate = queues[0].get();
    size_t candidateCount = candidate->Count();
    for (const auto& queue : queues) {
        size_t n = queue->Count();
        if (n == 0) {
            candidate = queue.get();
            break;
        }
        if (n < candidateCount) {
            candidate = queue.get();
            candidateCount = n;
        }
    }
    Enqueue(state, std::move(job), *candidate);
}

std::optional<JobRoutine> Find(const QueueView::Queues& queues, size_t index) {
    JobRoutine job;
    if (index < queues.size() && queues[index]->TryDequeue(job)) return job;
    for (size_t i = 0; i < queues.size(); ++i)
        if (i != index && queues[i]->TryDequeue(job)) return job;
    return std::nullopt;
}

// Whether the job must sleep on `sleep`; a condition that throws drops its job.
std::optional<bool> AskShouldYield(State& state, bool onMain, JobYields::BaseJobYield& sleep) {
    try {
        return sleep.ShouldYield();
    } catch (...) {
        ReportStepError(state, onMain, CurrentExceptionText());
        return std::nullopt;
    }
}

void Run(State& state, JobRoutine job, JobQueue& queue) {
    const bool onMain = &queue == &state._MainThreadQueue;
    for (;;) {
        try {
            if (!job.MoveNext()) return;
        } catch (...) {
            ReportStepError(state, onMain, CurrentExceptionText());
            return;
        }
        JobStep step = job.Current();
        switch (step.kind) {
            case JobStep::Kind::Nothing:
                return;
            case JobStep::Kind::SwitchToMain:
                if (!onMain) {
                    Enqueue(state, std::move(job), state._MainThreadQueue);
                    return;
                }
                break;
            case JobStep::Kind::SwitchToWorker:
                if (onMain) {
                    EnqueueOnMostFree(state, std::move(job));
                    return;
                }
                break;
            case JobStep::Kind::Yield:
                Enqueue(state, std::move(job), queue);
                return;
            case JobStep::Kind::Sleep: {
                std::optional<bool> sleeps = AskShouldYield(state, onMain, *step.sleep);
                if (!sleeps) return;
                if (*sleeps) {
                    state._SleepingJobs.Enqueue(SleepingJob{std::move(job), std::move(step.sleep)});
                    return;
                }
                break;
            }
            case JobStep::Kind::Other:
                break;
        }
    }
}

void WorkerLoop(std::shared_ptr<State> shared, size_t index, unsigned generation, std::promise<void> ended) {
    State& state = *shared;
    auto stillRunning = [&] { return state.running.load() && state.generation.load() == generation; };
    std::shared_ptr<JobQueue> own = state._ReadyLists[index];
    QueueView view;
    while (stillRunning()) {
        state.active_workers.fetch_add(1);
        std::optional<JobRoutine> job = Find(view.Of(state._ReadyLists), index);
        while (!job && stillRunning()) {
            state.active_workers.fetch_sub(1);
            state.work_cvar.WaitOne(JobUtility::WorkerPollInterval);
            state.active_workers.fetch_add(1);
            job = Find(view.Of(state._ReadyLists), index);
        }
        if (job) Run(state, std::move(*job), *own);
        state.active_workers.fetch_sub(1);
    }
    ended.set_value();
}

}  // namespace

std::shared_ptr<JobUtility::State>& JobUtility::Current() {
    static std::shared_ptr<State> state = std::make_shared<State>();
    return state;
}

JobUtility::JobQueue& JobUtility::MainThreadQueue() {
    return Current()->_MainThreadQueue;
}
JobUtility::SynchronizedList<std::shared_ptr<JobUtility::JobQueue>>& JobUtility::ReadyLists() {
    return Current()->_ReadyLists;
}
JobUtility::SynchronizedQueue<SleepingJob>& JobUtility::SleepingJobs() {
    return Current()->_SleepingJobs;
}

bool JobUtility::Running() {
    return Current()->running.load();
}
int JobUtility::ActiveWorkers() {
    return Current()->active_workers.load();
}
size_t JobUtility::WorkerCount() {
    const auto& workers = Current()->m_Workers;
    return workers ? workers->size() : 0;
}

void JobUtility::SetProcessorCount(int count) {
    g_processorCount = count > 0 ? count : 0;
}

int JobUtility::ProcessorCount() {
    if (g_processorCount > 0) return g_processorCount;
    unsigned machine = std::thread::hardware_concurrency();
    return machine > 0 ? static_cast<int>(machine) : 1;
}

void JobUtility::InitializeWorkers() {
    std::shared_ptr<State> state = Current();
    // A second start would orphan running threads.
    if (state->m_Workers) return;
    state->running.store(true);
    const unsigned generation = state->generation.fetch_add(1) + 1;
    state->m_Workers.emplace();
    const int workers = ProcessorCount() - 1;
    for (int i = 0; i < workers; ++i) {
        const size_t index = static_cast<size_t>(i);
        // Each start appends fresh queues while its workers take the indexes
        // from 0 again: after a restart they serve the earlier run's queues.
        state->_ReadyLists.Add(std::make_shared<JobQueue>());
        std::promise<void> ended;
        Worker worker;
        worker.ended = ended.get_future();
        worker.thread = std::thread(WorkerLoop, state, index, generation, std::move(ended));
        state->m_Workers->push_back(std::move(worker));
    }
}

void JobUtility::EnqueueJob(JobRoutine job, JobQueue& queue) {
    if (!job.Valid()) return;
    Enqueue(*Current(), std::move(job), queue);
}

void JobUtility::EnqueueJobOnMostFree(JobRoutine job) {
    if (!job.Valid()) return;
    EnqueueOnMostFree(*Current(), std::move(job));
}

std::optional<JobRoutine> JobUtility::FindWork(size_t index) {
    State& state = *Current();
    return Find(state.mainView.Of(state._ReadyLists), index);
}

bool JobUtility::HasJobs() {
    State& state = *Current();
    for (;;) {
        const unsigned long long before = state.handoffs.load();
        if (state.active_workers.load() > 0 || state._MainThreadQueue.Count() > 0) return true;
        for (const auto& queue : state.mainView.Of(state._ReadyLists)) {
            if (queue->Count() > 0) {
                state.work_cvar.Set();
                return true;
            }
        }
        // A worker may have taken a job after the first look and handed it
        // on to a queue already looked at; it is counted until it has.
        if (state.active_workers.load() > 0) return true;
        if (state.handoffs.load() == before) return false;
    }
}

void JobUtility::RunJobOnMainThread() {
    State& state = *Current();
    FlushWorkerErrors(state);
    if (state._SleepingJobs.Count() > 0) {
        // Ready ones first in their old order; a condition that throws sorts
        // as ready so that the waking below drops it with a log line.
        state._SleepingJobs.Sort([](SleepingJob& sleeping) {
            try {
                return !sleeping.yieldFunc->ShouldYield();
            } catch (...) {
                return true;
            }
        });
        SleepingJob sleeping;
        while (state._SleepingJobs.TryDequeue(sleeping)) {
            std::optional<bool> sleeps = AskShouldYield(state, true, *sleeping.yieldFunc);
            if (!sleeps) continue;
            if (*sleeps) {
                state._SleepingJobs.Enqueue(std::move(sleeping));
                break;
            }
            EnqueueOnMostFree(state, std::move(sleeping.job));
        }
    }
    JobRoutine job;
    if (!state._MainThreadQueue.TryDequeue(job)) {
        const QueueView::Queues& queues = state.mainView.Of(state._ReadyLists);
        if (queues.empty()) return;
        std::optional<JobRoutine> found = Find(queues, 0);
        if (!found) return;
        job = std::move(*found);
    }
    Run(state, std::move(job), state._MainThreadQueue);
}

void JobUtility::RunJob(JobRoutine job, JobQueue& queue) {
    Run(*Current(), std::move(job), queue);
}

void JobUtility::Shutdown() {
    JobSystemCore::Clear();
    std::shared_ptr<State> state = Current();
    if (!state->m_Workers) {
        state->running.store(false);
        FlushWorkerErrors(*state);
        return;
    }
    std::vector<Worker>& workers = *state->m_Workers;
    for (size_t i = 0; i < workers.size(); ++i) state->work_cvar.Set();
    state->running.store(false);
    for (size_t i = 0; i < workers.size(); ++i) {
        Worker& worker = workers[i];
        if (worker.ended.wait_for(WorkerJoinTimeout) == std::future_status::ready) {
            worker.thread.join();
            continue;
        }
        // Killing a thread mid-step would leave its locks and the job's state
        // broken; it keeps the shared state alive and leaves when its step ends.
        std::string text = "Failed to stop job worker '" + std::to_string(i) + "': still busy after " +
                           std::to_string(WorkerJoinTimeout.count()) + " ms, left to finish on its own.";
        WriteLog(host::LogType::Warning, text);
        worker.thread.detach();
    }
    state->m_Workers.reset();
    FlushWorkerErrors(*state);
}

void JobUtility::ResetState() {
    std::shared_ptr<State>& state = Current();
    if (state->m_Workers || state->running.load())
        throw std::logic_error("Failed to reset the job scheduler: it is running.");
    FlushWorkerErrors(*state);
    state = std::make_shared<State>();
}

}  // namespace FrameWork::JobSystem
