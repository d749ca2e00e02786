#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>

#include "framework/JobAutoResetEvent.h"
#include "framework/JobRoutine.h"
#include "framework/JobSleepingJob.h"
#include "framework/JobSynchronizedList.h"
#include "framework/JobSynchronizedQueue.h"

namespace FrameWork::JobSystem {

// The scheduler: one queue per worker (workers take work from each other when
// idle), one queue for the main thread's share, and the sleeping jobs. Jobs
// are JobRoutines; where each step goes is decided by what it yields.
//
// Everything but the worker loop is called on the main thread. The state the
// workers share lives as long as the last worker using it, so a worker that
// Shutdown gave up on can still finish its step safely.
class JobUtility {
public:
    using SleepingJob = JobSystem::SleepingJob;
    template <class T>
    using SynchronizedQueue = JobSystem::SynchronizedQueue<T>;
    template <class T>
    using SynchronizedList = JobSystem::SynchronizedList<T>;
    using JobQueue = SynchronizedQueue<JobRoutine>;

    // How long Shutdown waits for each worker to end before giving up on it.
    static constexpr std::chrono::milliseconds WorkerJoinTimeout{1000};
    // The longest an idle worker sleeps before looking for work again.
    static constexpr std::chrono::milliseconds WorkerPollInterval{100};

    static JobQueue& MainThreadQueue();
    static SynchronizedList<std::shared_ptr<JobQueue>>& ReadyLists();
    static SynchronizedQueue<SleepingJob>& SleepingJobs();

    static bool Running();
    // Workers currently looking for or running a job.
    static int ActiveWorkers();
    // Workers of the current run (0 when stopped).
    static size_t WorkerCount();

    // Starts one worker per processor beyond the first, appending a queue for
    // each. Does nothing while workers are running.
    static void InitializeWorkers();
    static void EnqueueJob(JobRoutine job, JobQueue& queue);
    // On the first empty worker queue, else the shortest (the lower index on
    // a tie); on the main-thread queue when there are no worker queues.
    static void EnqueueJobOnMostFree(JobRoutine job);
    // From worker queue `index`, else from the first non-empty other one.
    static std::optional<JobRoutine> FindWork(size_t index);
    // Whether anything is queued or running; sleeping jobs do not count.
    static bool HasJobs();
    // The main thread's share of one frame: wakes the sleepers that may go
    // on, then runs one job from the main-thread queue (or a worker queue).
    static void RunJobOnMainThread();
    // Runs the job's steps on the calling thread until one sends it
    // elsewhere; `queue` is where it was taken from.
    static void RunJob(JobRoutine job, JobQueue& queue);
    // Clears the job sources and stops the workers, waiting up to
    // WorkerJoinTimeout for each; a worker that does not end is logged and
    // left to finish on its own. Queued and sleeping jobs stay.
    static void Shutdown();

    // The processors the scheduler plans for: the machine's unless set
    // (a count of 0 restores the machine's). Lets a run stand for another device.
    static void SetProcessorCount(int count);
    static int ProcessorCount();

    // Forgets every queue and job and starts from a fresh state, as at
    // process start. Only while stopped (throws otherwise); a worker given up
    // on earlier keeps the state it had.
    static void ResetState();

    struct State;

private:
    static std::shared_ptr<State>& Current();
};

}  // namespace FrameWork::JobSystem
