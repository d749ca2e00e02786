// The scheduler's placement and step rules, driven from the test thread with
// worker queues that no worker serves, so every move can be looked at.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "JobFixture.h"
#include "framework/JobSystemCore.h"
#include "framework/JobYields.h"

namespace {

using namespace jobtest;
using FrameWork::JobSystem::IThreadable;
using FrameWork::JobSystem::JobStep;
using FrameWork::JobSystem::JobSystemCore;
using FrameWork::JobSystem::JobYields;
using FrameWork::JobSystem::SynchronizedQueue;

using JobSchedulerTest = JobSchedulerFixture;

// The name is taken by value so the coroutine frame keeps its own copy, while the journal stays a
// reference and must outlive the job. The entry is written when the job is stepped, not when it is
// created, which is what lets the tests read the run order from the journal.
JobRoutine Noting(std::vector<std::string>& journal, std::string name) {
    journal.push_back(name);
    co_return;
}

JobRoutine Idle() {
    co_return;
}

// A sleep condition the tests open by hand: a job that yields it stays asleep as long as `sleep`
// is true. A plain bool is enough because the asking and the flipping happen on the test thread.
struct Flag : JobYields::BaseJobYield {
    explicit Flag(bool sleeping) : sleep(sleeping) {}
    bool ShouldYield() override { return sleep; }
    bool sleep;
};

TEST(JobRoutineTest, YieldedValuesMapToSteps) {
    // The closure is a temporary that is gone before the first MoveNext, so the lambda must not
    // capture anything. The other jobs here get their state as coroutine parameters for the same
    // reason: parameters live in the frame, captures do not.
    auto job = []() -> JobRoutine {
        co_yield JobYields::SwitchToWorker;
        co_yield JobYields::SwitchToMain;
        co_yield JobYields::Yield;
        co_yield std::make_shared<Flag>(true);
        co_yield 42;
        co_yield std::string("text");
        // A typed null pointer counts as Nothing, just like the bare nullptr below, and not as
        // Sleep, so no null condition ever reaches the sleeping list from here.
        co_yield std::shared_ptr<Flag>();
        co_yield nullptr;
    }();
    std::vector<JobStep::Kind> kinds;
    while (job.MoveNext()) kinds.push_back(job.Current().kind);
    using K = JobStep::Kind;
    EXPECT_EQ(kinds, (std::vector<K>{K::SwitchToWorker, K::SwitchToMain, K::Yield, K::Sleep, K::Other,
                                     K::Other, K::Nothing, K::Nothing}));
    EXPECT_TRUE(job.Done());
    // Current may still be asked once the job has ended, and answers Nothing.
    EXPECT_EQ(job.Current().kind, K::Nothing);
}

TEST(JobRoutineTest, AStepsExceptionSurfacesAtMoveNextAndEndsTheJob) {
    auto job = []() -> JobRoutine {
        co_yield 1;
        throw std::runtime_error("boom");
    }();
    // The first call stops at the yielded 1. The second resumes behind it and meets the throw,
    // which leaves through MoveNext itself; from then on the job is done and further calls answer
    // false instead of throwing again.
    EXPECT_TRUE(job.MoveNext());
    EXPECT_THROW(job.MoveNext(), std::runtime_error);
    EXPECT_TRUE(job.Done());
    EXPECT_FALSE(job.MoveNext());
}

TEST(SynchronizedQueueTest, SortIsDescendingAndKeepsTheOrderOfEqualKeys) {
    SynchronizedQueue<int> queue;
    for (int v : {10, 21, 30, 41, 50, 61}) queue.Enqueue(v);
    // The key is a bool and true sorts ahead of false, hence descending. Within each group the
    // order of arrival stays: 21, 41, 61 and then 10, 30, 50.
    queue.Sort([](int v) { return v % 2 == 1; });  // odd first
    std::vector<int> order;
    int v = 0;
    while (queue.TryDequeue(v)) order.push_back(v);
    EXPECT_EQ(order, (std::vector<int>{21, 41, 61, 10, 30, 50}));
    // A failed TryDequeue must leave the output argument as it was.
    int untouched = 7;
    EXPECT_FALSE(queue.TryDequeue(untouched));
    EXPECT_EQ(untouched, 7);
}

TEST_F(JobSchedulerTest, MostFreeTakesTheFirstEmptyQueueElseTheStrictlyShortest) {
    struct Case {
        std::vector<int> counts;
        size_t expected;
    };
    // With {2, 3, 1} no queue is empty, so the shortest, index 2, gets the job. With {3, 2, 2}
    // indexes 1 and 2 tie and the lower one wins, since a later queue has to be strictly shorter
    // to replace it. {4, 5, 6} stays at 0 for the same reason.
    const std::vector<Case> cases = {
        {{2, 0, 1}, 1}, {{2, 3, 1}, 2}, {{1, 1, 1}, 0}, {{3, 2, 2}, 1}, {{0, 0, 0}, 0}, {{4, 5, 6}, 0},
    };
    for (const auto& c : cases) {
        // Each case needs to start without queues, so that position q in `counts` is also index q
        // in ReadyLists.
        JobUtility::ResetState();
        AddIdleQueues(static_cast<int>(c.counts.size()));
        for (size_t q = 0; q < c.counts.size(); ++q)
            for (int i = 0; i < c.counts[q]; ++i)
                JobUtility::EnqueueJob(Idle(), *JobUtility::ReadyLists()[q]);
        JobUtility::EnqueueJobOnMostFree(Idle());
        for (size_t q = 0; q < c.counts.size(); ++q) {
            size_t want = static_cast<size_t>(c.counts[q]) + (q == c.expected ? 1 : 0);
            EXPECT_EQ(QueueCount(q), want) << "case " << ::testing::PrintToString(c.counts) << " queue " << q;
        }
        EXPECT_EQ(JobUtility::MainThreadQueue().Count(), 0u);
    }
}

TEST_F(JobSchedulerTest, WithoutWorkerQueuesEverythingGoesToTheMainThreadQueue) {
    // There is no ready list to compare, so placement falls back to the main thread's queue
    // instead of losing the job or creating a list.
    JobUtility::EnqueueJobOnMostFree(Idle());
    EXPECT_EQ(JobUtility::MainThreadQueue().Count(), 1u);
    EXPECT_EQ(JobUtility::ReadyLists().Count(), 0u);
}

TEST_F(JobSchedulerTest, FindWorkTakesTheOwnQueueFirstThenOthersInIndexOrder) {
    std::vector<std::string> ran;
    AddIdleQueues(3);
    // Queued in the order 0, 2, 1 on purpose: searching by arrival would give another result than
    // searching by index. Starting from 2, the expected order is its own queue, then 0, then 1.
    JobUtility::EnqueueJob(Noting(ran, "q0"), *JobUtility::ReadyLists()[0]);
    JobUtility::EnqueueJob(Noting(ran, "q2"), *JobUtility::ReadyLists()[2]);
    JobUtility::EnqueueJob(Noting(ran, "q1"), *JobUtility::ReadyLists()[1]);

    auto run = [&](size_t index) {
        auto job = JobUtility::FindWork(index);
        if (!job) return std::string("none");
        // One step finishes a Noting job, so the newest journal entry names the queue the job was
        // taken from.
        job->MoveNext();
        return ran.back();
    };
    EXPECT_EQ(run(2), "q2");
    EXPECT_EQ(run(2), "q0");
    EXPECT_EQ(run(2), "q1");
    EXPECT_EQ(run(2), "none");
}

TEST_F(JobSchedulerTest, StepsOnTheMainThreadFollowWhatTheyYield) {
    AddIdleQueues(2);
    std::vector<std::string> ran;
    auto job = [](std::vector<std::string>& out) -> JobRoutine {
        out.push_back("a");
        co_yield JobYields::SwitchToMain;  // already there: goes on
        out.push_back("b");
        co_yield 5;  // a plain value: goes on
        out.push_back("c");
        co_yield JobYields::SwitchToWorker;  // leaves for a worker queue
        out.push_back("d");
        co_yield nullptr;  // ends the job
        out.push_back("never");
    };
    JobUtility::EnqueueJob(job(ran), JobUtility::MainThreadQueue());
    // A single share carries the job through a, b and c, because only the switch to a worker makes
    // it leave the main thread. Both worker queues are empty then, so it lands in the first, index
    // 0.
    JobUtility::RunJobOnMainThread();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(QueueCount(0), 1u);

    // Taken from worker queue 0 by the main share and run as main work.
    JobUtility::RunJobOnMainThread();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c", "d"}));
    // The null step dropped the job although its body had code left, so nothing is queued any
    // more.
    EXPECT_FALSE(JobUtility::HasJobs());
}

TEST_F(JobSchedulerTest, YieldGoesToTheBackOfTheSameQueue) {
    std::vector<std::string> ran;
    auto yielding = [](std::vector<std::string>& out) -> JobRoutine {
        out.push_back("A1");
        co_yield JobYields::Yield;
        out.push_back("A2");
    };
    JobUtility::EnqueueJob(yielding(ran), JobUtility::MainThreadQueue());
    JobUtility::EnqueueJob(Noting(ran, "B"), JobUtility::MainThreadQueue());
    // Each share runs one job up to the point where it gives way. The first runs A1 and puts the
    // job back behind B, the second runs B, the third resumes at A2.
    for (int share = 0; share < 3; ++share) JobUtility::RunJobOnMainThread();
    EXPECT_EQ(ran, (std::vector<std::string>{"A1", "B", "A2"}));
}

TEST_F(JobSchedulerTest, OfThreeSleepersOnlyTheReadyLastOneMovesToAWorkerQueue) {
    AddIdleQueues(1);
    std::vector<std::string> ran;
    auto sleeper = [](std::vector<std::string>& out, std::shared_ptr<Flag> flag,
                      std::string name) -> JobRoutine {
        co_yield flag;
        out.push_back(name);
    };
    auto a = std::make_shared<Flag>(true), b = std::make_shared<Flag>(true), c = std::make_shared<Flag>(true);
    for (auto [flag, name] : {std::pair{a, "A"}, std::pair{b, "B"}, std::pair{c, "C"}})
        JobUtility::EnqueueJob(sleeper(ran, flag, name), JobUtility::MainThreadQueue());
    // Each share takes one sleeper as far as its condition. They end up in the sleeping list in
    // the order A, B, C, none having noted its name yet.
    for (int i = 0; i < 3; ++i) JobUtility::RunJobOnMainThread();
    ASSERT_EQ(JobUtility::SleepingJobs().Count(), 3u);
    EXPECT_FALSE(JobUtility::HasJobs()) << "sleeping jobs do not count";

    // C is the last of the three, so a check that stopped at the first job still asleep would
    // never find it.
    c->sleep = false;
    // Main work of its own, so this share does not pick up the woken job.
    JobUtility::EnqueueJob(Noting(ran, "main"), JobUtility::MainThreadQueue());
    JobUtility::RunJobOnMainThread();
    EXPECT_EQ(ran, (std::vector<std::string>{"main"}));
    // Waking only moves C to the worker queue. The share prefers the main thread's own queue, so C
    // waits there for a later share.
    EXPECT_EQ(QueueCount(0), 1u);
    EXPECT_EQ(JobUtility::SleepingJobs().Count(), 2u);

    // The other two wake as their conditions clear.
    a->sleep = false;
    // The woken A is placed behind C in queue 0, so this share runs C and leaves A. B then follows
    // A one share later in the same way.
    JobUtility::RunJobOnMainThread();  // wakes A, runs C from the worker queue
    b->sleep = false;
    JobUtility::RunJobOnMainThread();  // wakes B, runs A
    JobUtility::RunJobOnMainThread();  // runs B
    EXPECT_EQ(ran, (std::vector<std::string>{"main", "C", "A", "B"}));
}

TEST_F(JobSchedulerTest, ThrowingStepsAndConditionsAreLoggedAndTheirJobsDropped) {
    std::vector<std::string> ran;
    auto throwing = [](std::vector<std::string>& out) -> JobRoutine {
        out.push_back("before");
        co_yield 1;
        throw std::runtime_error("step broke");
        co_yield 2;
    };
    // Here the exception comes from asking the condition, not from resuming the coroutine. It must
    // be handled the same way: logged as a failed step, with the job taken out of the scheduler.
    struct Broken : JobYields::BaseJobYield {
        bool ShouldYield() override { throw std::runtime_error("condition broke"); }
    };
    auto brokenSleeper = []() -> JobRoutine { co_yield std::make_shared<Broken>(); };
    JobUtility::EnqueueJob(throwing(ran), JobUtility::MainThreadQueue());
    JobUtility::EnqueueJob(brokenSleeper(), JobUtility::MainThreadQueue());
    JobUtility::EnqueueJob(Noting(ran, "after"), JobUtility::MainThreadQueue());
    // Neither failure may escape RunJobOnMainThread, otherwise the job queued last would not get
    // its turn.
    for (int i = 0; i < 3; ++i) JobUtility::RunJobOnMainThread();

    EXPECT_EQ(ran, (std::vector<std::string>{"before", "after"}));
    EXPECT_TRUE(driver.LogContains("Failed to run a job step: step broke."));
    EXPECT_TRUE(driver.LogContains("Failed to run a job step: condition broke."));
    EXPECT_EQ(driver.CountLogs(host::LogType::Exception), 2u);
    EXPECT_EQ(JobUtility::SleepingJobs().Count(), 0u);
    EXPECT_FALSE(JobUtility::HasJobs());
}

TEST_F(JobSchedulerTest, OneProcessorStartsNoWorkerAndRunsEveryStepOnTheMainThread) {
    JobUtility::SetProcessorCount(1);
    JobUtility::InitializeWorkers();
    EXPECT_TRUE(JobUtility::Running());
    EXPECT_EQ(JobUtility::WorkerCount(), 0u);
    EXPECT_EQ(JobUtility::ReadyLists().Count(), 0u);

    ThreadJournal journal;
    auto job = [](ThreadJournal& j) -> JobRoutine {
        j.Note();
        co_yield JobYields::SwitchToWorker;
        j.Note();
        co_yield JobYields::SwitchToMain;
        j.Note();
    };
    JobUtility::EnqueueJobOnMostFree(job(journal));
    EXPECT_EQ(JobUtility::MainThreadQueue().Count(), 1u);
    int shares = 0;
    // The cap of 10 keeps the test from hanging if HasJobs never turns false.
    while (JobUtility::HasJobs() && shares < 10) {
        JobUtility::RunJobOnMainThread();
        ++shares;
    }
    // The first share ends at SwitchToWorker: without worker queues the job goes back to the main
    // thread's queue. The second runs the remaining two steps, since SwitchToMain on the main
    // thread simply goes on.
    EXPECT_EQ(shares, 2) << "the switch to a worker waits for the next share";
    auto ids = journal.Ids();
    ASSERT_EQ(ids.size(), 3u);
    for (auto id : ids) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(JobSchedulerTest, ShutdownWithoutWorkersOnlyClearsTheSourcesAndTheFlag) {
    struct Source : IThreadable {
        JobRoutine Job() override { co_return; }
    };
    JobUtility::SetProcessorCount(1);
    JobUtility::InitializeWorkers();
    JobSystemCore::Register(std::make_shared<Source>());
    JobUtility::SleepingJobs().Enqueue({Idle(), std::make_shared<Flag>(true)});
    JobUtility::EnqueueJob(Idle(), JobUtility::MainThreadQueue());

    JobUtility::Shutdown();
    EXPECT_FALSE(JobUtility::Running());
    EXPECT_TRUE(JobSystemCore::TheadableList().empty());
    // Queued and sleeping jobs survive Shutdown; only the registered sources are cleared.
    EXPECT_EQ(JobUtility::MainThreadQueue().Count(), 1u);
    EXPECT_EQ(JobUtility::SleepingJobs().Count(), 1u);
}

TEST_F(JobSchedulerTest, SourcesDispatchInRegistrationOrderAndUnregisterRemovesTheFirst) {
    struct Source : IThreadable {
        Source(std::vector<std::string>& out, std::string n) : journal(out), name(std::move(n)) {}
        // Noting copies the name and refers to the test's vector, so the returned job no longer
        // depends on the source that made it.
        JobRoutine Job() override { return Noting(journal, name); }
        std::vector<std::string>& journal;
        std::string name;
    };
    std::vector<std::string> ran;
    auto a = std::make_shared<Source>(ran, "A");
    auto b = std::make_shared<Source>(ran, "B");
    JobSystemCore::Register(a);
    JobSystemCore::Register(b);
    JobSystemCore::Register(a);
    // The list is A, B, A at this point. Removing the first match leaves B, A; removing the last
    // would leave A, B, and removing both would leave B alone.
    JobSystemCore::Unregister(a.get());
    JobSystemCore::DispatchJobs();
    while (JobUtility::HasJobs()) JobUtility::RunJobOnMainThread();
    EXPECT_EQ(ran, (std::vector<std::string>{"B", "A"}));
}

}  // namespace
