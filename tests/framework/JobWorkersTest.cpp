// The scheduler with real worker threads (4 simulated processors, so 3
// workers): moves between threads, lost-job races and shutdown.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "JobFixture.h"
#include "framework/JobYields.h"

namespace {

using namespace jobtest;
using FrameWork::JobSystem::JobYields;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

using JobWorkersTest = JobSchedulerFixture;

TEST_F(JobWorkersTest, FourProcessorsStartThreeWorkersWithQueuesZeroToTwo) {
    JobUtility::InitializeWorkers();
    EXPECT_TRUE(JobUtility::Running());
    EXPECT_EQ(JobUtility::WorkerCount(), 3u);
    EXPECT_EQ(JobUtility::ReadyLists().Count(), 3u);

    // A restart appends fresh queues; the new workers serve the old ones.
    JobUtility::Shutdown();
    EXPECT_FALSE(JobUtility::Running());
    EXPECT_EQ(JobUtility::WorkerCount(), 0u);
    JobUtility::InitializeWorkers();
    EXPECT_EQ(JobUtility::WorkerCount(), 3u);
    EXPECT_EQ(JobUtility::ReadyLists().Count(), 6u);
}

TEST_F(JobWorkersTest, SwitchToMainResumesOnTheNextMainShare) {
    JobUtility::InitializeWorkers();
    ThreadJournal journal;
    auto job = [](ThreadJournal& j) -> JobRoutine {
        j.Note();
        co_yield JobYields::SwitchToMain;
        j.Note();
        co_yield JobYields::SwitchToMain;  // no effect: already there
        j.Note();
    };
    JobUtility::EnqueueJobOnMostFree(job(journal));
    ASSERT_TRUE(WaitFor([] { return JobUtility::MainThreadQueue().Count() == 1; }));
    EXPECT_EQ(journal.Size(), 1u);
    EXPECT_NE(journal.Ids()[0], std::this_thread::get_id());

    JobUtility::RunJobOnMainThread();
    auto ids = journal.Ids();
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[1], std::this_thread::get_id());
    EXPECT_EQ(ids[2], std::this_thread::get_id());
    // A worker counts as busy while it looks for work, so the scheduler
    // reports idle a moment after the last step, not at once.
    EXPECT_TRUE(WaitFor([] { return !JobUtility::HasJobs(); }));
}

TEST_F(JobWorkersTest, AJobQueuedBehindABusyWorkerIsTakenByAnIdleOne) {
    JobUtility::InitializeWorkers();
    std::atomic<bool> release{false}, blockerRunning{false}, blockerDone{false};
    std::atomic<int> doneOnOtherThread{0};
    std::atomic<std::thread::id> blockerThread{};
    auto blocker = [](std::atomic<bool>& go, std::atomic<bool>& running, std::atomic<bool>& done,
                      std::atomic<std::thread::id>& where) -> JobRoutine {
        where = std::this_thread::get_id();
        running = true;
        while (!go) std::this_thread::sleep_for(milliseconds(1));
        done = true;
        co_return;
    };
    auto follower = [](std::atomic<std::thread::id>& busy, std::atomic<int>& done) -> JobRoutine {
        if (std::this_thread::get_id() != busy.load()) ++done;
        co_return;
    };
    JobUtility::EnqueueJob(blocker(release, blockerRunning, blockerDone, blockerThread),
                           *JobUtility::ReadyLists()[0]);
    ASSERT_TRUE(WaitFor([&] { return blockerRunning.load(); }));
    // Straight onto the busy worker's queue.
    JobUtility::EnqueueJob(follower(blockerThread, doneOnOtherThread), *JobUtility::ReadyLists()[0]);
    EXPECT_TRUE(WaitFor([&] { return doneOnOtherThread.load() == 1; }));
    release = true;
    ASSERT_TRUE(WaitFor([&] { return blockerDone.load(); }));
}

TEST_F(JobWorkersTest, ThousandsOfTinyJobsUnderHasJobsPollingAreAllRun) {
    JobUtility::InitializeWorkers();
    constexpr int kJobs = 10000;
    std::atomic<int> started{0}, finished{0};
    auto tiny = [](std::atomic<int>& s, std::atomic<int>& f, int n) -> JobRoutine {
        ++s;
        // Some hop between queues while the main thread polls.
        if (n % 3 == 1) co_yield JobYields::Yield;
        if (n % 5 == 2) co_yield JobYields::SwitchToMain;
        if (n % 7 == 3) co_yield JobYields::SwitchToWorker;
        ++f;
    };
    for (int i = 0; i < kJobs; ++i) JobUtility::EnqueueJobOnMostFree(tiny(started, finished, i));
    long long shares = 0;
    while (JobUtility::HasJobs()) {
        JobUtility::RunJobOnMainThread();
        ++shares;
    }
    EXPECT_EQ(finished.load(), kJobs) << "after " << shares << " main shares";
    EXPECT_EQ(started.load(), kJobs);
    EXPECT_EQ(JobUtility::MainThreadQueue().Count(), 0u);
    for (size_t q = 0; q < JobUtility::ReadyLists().Count(); ++q) EXPECT_EQ(QueueCount(q), 0u);
}

// One job at a time, polled in a tight loop: a job a worker has taken from a
// queue but not yet counted, or one on its way back to the main thread, must
// never make HasJobs answer false while it still has steps to run.
TEST_F(JobWorkersTest, HasJobsNeverMissesAJobInTransit) {
    JobUtility::SetProcessorCount(8);
    JobUtility::InitializeWorkers();
    auto job = [](std::atomic<bool>& done, bool viaMain) -> JobRoutine {
        if (viaMain) co_yield JobYields::SwitchToMain;
        done = true;
    };
    int missed = 0;
    for (int i = 0; i < 50000 && missed == 0; ++i) {
        std::atomic<bool> done{false};
        JobUtility::EnqueueJobOnMostFree(job(done, i % 2 == 1));
        while (JobUtility::HasJobs()) JobUtility::RunJobOnMainThread();
        if (!done) {
            ++missed;
            // Let it finish before `done` goes out of scope.
            WaitFor([&] {
                JobUtility::RunJobOnMainThread();
                return done.load();
            });
        }
    }
    EXPECT_EQ(missed, 0);
}

TEST_F(JobWorkersTest, AStepThrowingOnAWorkerIsLoggedOnTheMainThreadAndDropped) {
    JobUtility::InitializeWorkers();
    std::atomic<bool> reached{false}, after{false};
    auto job = [](std::atomic<bool>& r, std::atomic<bool>& a) -> JobRoutine {
        r = true;
        throw std::runtime_error("worker step broke");
        a = true;
        co_return;
    };
    JobUtility::EnqueueJobOnMostFree(job(reached, after));
    ASSERT_TRUE(WaitFor([&] { return reached.load(); }));
    ASSERT_TRUE(WaitFor([] { return !JobUtility::HasJobs(); }));
    EXPECT_FALSE(driver.LogContains("worker step broke")) << "workers never write the host log";
    JobUtility::RunJobOnMainThread();
    EXPECT_TRUE(driver.LogContains("Failed to run a job step: worker step broke."));
    EXPECT_FALSE(after.load());
}

TEST_F(JobWorkersTest, SleepingJobsDoNotKeepTheSchedulerAliveAndWaitForTheNextStart) {
    struct Gate : JobYields::BaseJobYield {
        std::atomic<bool> closed{true};
        bool ShouldYield() override { return closed; }
    };
    JobUtility::InitializeWorkers();
    auto gate = std::make_shared<Gate>();
    std::atomic<bool> woke{false};
    auto sleeper = [](std::shared_ptr<Gate> g, std::atomic<bool>& w) -> JobRoutine {
        co_yield g;
        w = true;
    };
    JobUtility::EnqueueJobOnMostFree(sleeper(gate, woke));
    ASSERT_TRUE(WaitFor([] { return JobUtility::SleepingJobs().Count() == 1; }));
    ASSERT_TRUE(WaitFor([] { return !JobUtility::HasJobs(); }));
    JobUtility::Shutdown();

    gate->closed = false;
    EXPECT_EQ(JobUtility::SleepingJobs().Count(), 1u);
    JobUtility::InitializeWorkers();
    JobUtility::RunJobOnMainThread();  // wakes it onto a worker queue
    EXPECT_TRUE(WaitFor([&] { return woke.load(); }));
}

TEST_F(JobWorkersTest, ShutdownGivesUpOnEachStuckWorkerAfterASecondWithoutKillingIt) {
    JobUtility::InitializeWorkers();
    std::atomic<bool> release{false};
    std::atomic<int> stuck{0}, finished{0};
    auto stubborn = [](std::atomic<bool>& go, std::atomic<int>& s, std::atomic<int>& f) -> JobRoutine {
        ++s;
        while (!go) std::this_thread::sleep_for(milliseconds(2));
        ++f;
        co_yield JobYields::Yield;  // touches the shared queues after Shutdown returned
        ++f;
    };
    JobUtility::EnqueueJobOnMostFree(stubborn(release, stuck, finished));
    JobUtility::EnqueueJobOnMostFree(stubborn(release, stuck, finished));
    ASSERT_TRUE(WaitFor([&] { return stuck.load() == 2; }));

    auto begin = steady_clock::now();
    JobUtility::Shutdown();
    auto took = std::chrono::duration_cast<milliseconds>(steady_clock::now() - begin);
    EXPECT_GE(took.count(), 1900);
    EXPECT_LT(took.count(), 4000);
    EXPECT_FALSE(JobUtility::Running());
    EXPECT_EQ(JobUtility::WorkerCount(), 0u);
    EXPECT_EQ(driver.CountLogs(host::LogType::Warning), 2u);
    EXPECT_TRUE(driver.LogContains("still busy after 1000 ms"));

    // A fresh state for the next run; the given-up workers keep theirs.
    JobUtility::ResetState();
    release = true;
    EXPECT_TRUE(WaitFor([&] { return finished.load() == 2; }));
    // Let them run their last step and leave.
    std::this_thread::sleep_for(milliseconds(50));
}

}  // namespace
