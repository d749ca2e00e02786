// The thread manager's frame step over a real host and the real scheduler.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "JobFixture.h"
#include "framework/JobSystemCore.h"
#include "framework/JobSystemTime.h"
#include "framework/JobYields.h"
#include "framework/ThreadManager.h"

namespace {

using namespace jobtest;
using FrameWork::ThreadManager;
using FrameWork::JobSystem::IThreadable;
using FrameWork::JobSystem::JobSystemCore;
using FrameWork::JobSystem::JobYields;
namespace JobTime = FrameWork::JobSystem;

class ThreadManagerTest : public JobSchedulerFixture {
protected:
    void SetUp() override {
        JobSchedulerFixture::SetUp();
        auto app = driver.Host().CreateObject("App");
        // The clock test loads another scene; this mark keeps the object, and the manager on it,
        // through that load.
        driver.Host().DontDestroyOnLoad(app.get());
        manager = app->AddComponent<ThreadManager>();
    }
    // One frame as the application object drives it: the host step, then
    // the manager's per-frame call.
    void Frame(double dt = 0.25) {
        // The host steps first so that the manager copies the clock of this frame and not of the
        // one before.
        driver.Host().Step(dt);
        manager->InUpdate(static_cast<float>(dt));
    }
    std::shared_ptr<ThreadManager> manager;
};

TEST_F(ThreadManagerTest, EachFrameFirstCopiesTheHostClockForTheJobs) {
    driver.Host().RegisterScene("Other", nlohmann::json{{"objects", nlohmann::json::array()}});
    driver.Host().Time().timeScale = 0.5;
    Frame(0.25);
    Frame(0.25);
    // Two frames of 0.25 at time scale 0.5 have brought the scaled time to 0.25. It goes on to 0.5
    // below, while the time since the load starts again from 0.
    driver.Host().LoadScene("Other");  // at scaled time 0.25
    // These steps go to the host alone, so the manager has not yet copied them when the job is
    // started.
    driver.Host().Step(0.3);
    driver.Host().Step(0.2);

    // A main-thread job step reads what this very frame step copied.
    JobUtility::SetProcessorCount(1);
    std::vector<float> seen;
    // The vector comes in as a parameter, not a capture: a coroutine keeps its parameters in its
    // own frame but reaches captures through the lambda object, which may be gone when it resumes.
    auto reader = [](std::vector<float>& out) -> JobRoutine {
        out = {JobTime::Time::timeSinceLevelLoad(), JobTime::Time::deltaTime(),
               JobTime::Time::fixedDeltaTime(), JobTime::Time::realtimeSinceStartup(),
               JobTime::Time::unscaledTime()};
        co_return;
    };
    manager->StartJob(reader(seen));
    // The job sees the host's clock, not this argument: its deltaTime is 0.1, the last step of 0.2
    // at scale 0.5. The unscaled times add up to 0.25 + 0.25 + 0.3 + 0.2 = 1.0.
    manager->InUpdate(0.2f);
    const host::Clock& clock = driver.Host().Time();
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_FLOAT_EQ(seen[0], 0.25f);  // 0.15 + 0.1 of scaled time since the load
    EXPECT_DOUBLE_EQ(clock.time, 0.5);
    EXPECT_FLOAT_EQ(seen[1], 0.1f);
    EXPECT_FLOAT_EQ(seen[2], static_cast<float>(clock.fixedDeltaTime));
    EXPECT_FLOAT_EQ(seen[3], 1.0f);
    EXPECT_FLOAT_EQ(seen[4], 1.0f);
}

TEST_F(ThreadManagerTest, WhileIdleItStartsNothingAndExitOnlyClears) {
    struct Source : IThreadable {
        JobRoutine Job() override { co_return; }
    };
    // Registering a source does not start the scheduler, so five frames later there are still no
    // workers and no ready jobs.
    manager->Register(std::make_shared<Source>());
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FALSE(manager->IsRunning());
    EXPECT_EQ(JobUtility::WorkerCount(), 0u);
    EXPECT_EQ(JobUtility::ReadyLists().Count(), 0u);
    // Exit on a scheduler that was never started still empties the list of sources.
    manager->Exit();
    EXPECT_TRUE(JobSystemCore::TheadableList().empty());
    EXPECT_EQ(JobUtility::ReadyLists().Count(), 0u);
}

TEST_F(ThreadManagerTest, AStartedSchedulerRunsToIdleAndThenShutsDown) {
    // Atomic because the jobs add to it after switching to a worker, possibly several at once.
    std::atomic<int> finished{0};
    ThreadJournal journal;
    auto job = [](ThreadJournal& j, std::atomic<int>& f) -> JobRoutine {
        co_yield JobYields::SwitchToMain;
        j.Note();
        co_yield JobYields::SwitchToWorker;
        ++f;
    };
    constexpr int kJobs = 200;
    for (int i = 0; i < kJobs; ++i) manager->StartJob(job(journal, finished));
    EXPECT_TRUE(manager->IsRunning());
    EXPECT_EQ(JobUtility::WorkerCount(), 3u);
    int frames = 0;
    // The frame limit turns a scheduler that never becomes idle into a failed check instead of an
    // endless loop.
    while (manager->IsRunning() && frames < 5000) {
        Frame();
        ++frames;
    }
    EXPECT_FALSE(manager->IsRunning());
    EXPECT_EQ(JobUtility::WorkerCount(), 0u);
    EXPECT_EQ(finished.load(), kJobs);
    // Each job noted its thread right after SwitchToMain, and main-thread steps run inside
    // InUpdate, which Frame calls on this thread.
    for (auto id : journal.Ids()) EXPECT_EQ(id, std::this_thread::get_id());
    // One run from start to idle leaves a single Exit record, so the shutdown is not repeated on
    // later frames.
    EXPECT_EQ(driver.Host().Records().Count("manager", "ThreadManager.Exit"), 1u);
}

TEST_F(ThreadManagerTest, OnlySleepersLeftShutsTheSchedulerDownUntilTheNextStart) {
    // Keeps a job asleep as long as ShouldYield returns true. The flag is atomic because the test
    // changes it while the scheduler may be reading it.
    struct Gate : JobYields::BaseJobYield {
        std::atomic<bool> closed{true};
        bool ShouldYield() override { return closed; }
    };
    auto gate = std::make_shared<Gate>();
    std::atomic<bool> woke{false}, other{false};
    auto sleeper = [](std::shared_ptr<Gate> g, std::atomic<bool>& w) -> JobRoutine {
        co_yield g;
        w = true;
    };
    // Sleepers are woken only by a main share, and a share runs only while
    // some other job is about: this one waits for the main thread.
    auto plain = [](std::atomic<bool>& o) -> JobRoutine {
        co_yield JobYields::SwitchToMain;
        o = true;
    };
    manager->StartJob(sleeper(gate, woke));
    // The frames must not begin until the job is really asleep; before that it still counts as
    // work and would keep the scheduler running.
    ASSERT_TRUE(WaitFor([] { return JobUtility::SleepingJobs().Count() == 1; }));
    for (int i = 0; i < 20 && manager->IsRunning(); ++i) Frame();
    EXPECT_FALSE(manager->IsRunning());

    // An open gate alone is not enough: with the scheduler stopped nobody asks ShouldYield again.
    gate->closed = false;
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FALSE(woke.load()) << "nothing wakes sleepers while stopped";

    // The new job restarts the scheduler and gives it a main share, in which the sleeper's open
    // gate is noticed as well.
    manager->StartJob(plain(other));
    for (int i = 0; i < 200 && manager->IsRunning(); ++i) Frame();
    EXPECT_TRUE(other.load());
    EXPECT_TRUE(woke.load());
}

TEST_F(ThreadManagerTest, DispatchQueuesAJobOfEveryRegisteredSource) {
    struct Source : IThreadable {
        explicit Source(std::atomic<int>& c) : count(c) {}
        // The coroutine is the static function, so its frame holds the counter reference and not
        // the source's this pointer.
        JobRoutine Job() override { return Count(count); }
        static JobRoutine Count(std::atomic<int>& c) {
            ++c;
            co_return;
        }
        std::atomic<int>& count;
    };
    std::atomic<int> runs{0};
    auto a = std::make_shared<Source>(runs), b = std::make_shared<Source>(runs),
         c = std::make_shared<Source>(runs);
    // The list keeps duplicates: a, b, c, a without b leaves a, c, a, which makes the three runs
    // expected below.
    manager->Register(std::vector<std::shared_ptr<IThreadable>>{a, b, c, a});
    manager->UnRegister(std::vector<std::shared_ptr<IThreadable>>{b});
    manager->StartDispatch();
    for (int i = 0; i < 200 && manager->IsRunning(); ++i) Frame();
    EXPECT_EQ(runs.load(), 3);
    EXPECT_TRUE(JobSystemCore::TheadableList().empty()) << "the shutdown clears the sources";
}

TEST_F(ThreadManagerTest, ResetStopsTheWorkersAndKeepsQueuedWork) {
    std::atomic<bool> ran{false};
    auto job = [](std::atomic<bool>& r) -> JobRoutine {
        co_yield JobYields::SwitchToMain;
        r = true;
    };
    manager->StartJob(job(ran));
    // Without a frame nothing empties the main-thread queue, so once the job has arrived there it
    // stays until Reset is called.
    ASSERT_TRUE(WaitFor([] { return JobUtility::MainThreadQueue().Count() == 1; }));
    manager->Reset();
    EXPECT_FALSE(manager->IsRunning());
    EXPECT_EQ(JobUtility::WorkerCount(), 0u);
    // Reset ends the workers but leaves the queue alone: the job is still waiting and its second
    // half has not run.
    EXPECT_EQ(JobUtility::MainThreadQueue().Count(), 1u);
    EXPECT_FALSE(ran.load());
}

}  // namespace
