// Game-time timers over a real host, stepped at dt = 0.25 s so the arithmetic
// is exact.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/Timer.h"
#include "framework/TimerManager.h"
#include "support/HostDriver.h"

namespace {

using FrameWork::Timer;
using FrameWork::TimerManager;

constexpr double kDt = 0.25;

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = driver.Host().CreateObject("App")->AddComponent<TimerManager>();
        // Timer::Start finds its manager through this global instance, so it must be set before a
        // timer is started. TearDown clears it again so that the pointer does not outlast the
        // manager.
        TimerManager::SetInstance(manager.get());
    }
    void TearDown() override { TimerManager::SetInstance(nullptr); }

    // A timer that notes the frame of each firing.
    std::shared_ptr<Timer> Noting(float duration, int loop, std::vector<long long>& fired) {
        // The host pointer is copied into the callback but the vector is held by reference, so the
        // vector must live as long as frames are pumped with the timer listed.
        host::Host* h = &driver.Host();
        return std::make_shared<Timer>(
            [h, &fired](const std::any&) { fired.push_back(h->Time().frameCount); }, duration, loop);
    }
    // Compares identity, not settings: two timers with equal duration and loop count are still
    // different entries.
    bool Listed(const std::shared_ptr<Timer>& timer) const {
        for (const auto& t : manager->TimerList())
            if (t.get() == timer.get()) return true;
        return false;
    }

    testsupport::HostDriver driver{"timers"};
    std::shared_ptr<TimerManager> manager;
};

TEST_F(TimerTest, FiresAsItsPeriodLoopCountAndTimeScaleAllow) {
    struct Case {
        const char* name;
        float duration;
        int loop;
        double timeScale;
        int frames;
        std::vector<long long> fired;
        bool listedAfter;
        bool startedAfter;
    };
    // A timer fires when its remaining time falls below 0. With 1 s and 0.25 per frame, frame 4
    // leaves exactly 0 and frame 5 fires; at time scale 0.5 a frame takes off 0.125, so frame 8
    // leaves 0 and frame 9 fires. Loop -1 repeats without end, while 0 and -2 never fire yet stay
    // listed and started.
    const std::vector<Case> cases = {
        // Exactly 0 left on frame 20 is not yet past the period.
        {"one shot of 5 s", 5, 1, 1, 25, {21}, false, false},
        {"endless", 1, -1, 1, 15, {5, 10, 15}, true, true},
        {"three loops", 1, 3, 1, 25, {5, 10, 15}, false, false},
        {"no loops left", 1, 0, 1, 20, {}, true, true},
        {"below -1 counts as none", 1, -2, 1, 20, {}, true, true},
        {"duration 0 fires every frame", 0, 3, 1, 6, {1, 2, 3}, false, false},
        {"time scale 0", 1, -1, 0, 20, {}, true, true},
        {"time scale 0.5", 1, 1, 0.5, 12, {9}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A host and manager of its own for each case, so that the frame numbers count from the
        // case's start and no timer is left over from the case before.
        testsupport::HostDriver d("timer-case");
        auto m = d.Host().CreateObject("App")->AddComponent<TimerManager>();
        TimerManager::SetInstance(m.get());
        d.Host().Time().timeScale = c.timeScale;
        std::vector<long long> fired;
        host::Host* h = &d.Host();
        auto timer = std::make_shared<Timer>(
            [h, &fired](const std::any&) { fired.push_back(h->Time().frameCount); }, c.duration, c.loop);
        timer->Start();
        d.PumpFrames(c.frames, kDt);
        EXPECT_EQ(fired, c.fired);
        // The case starts a single timer, so looking at the first entry is enough.
        bool listed = !m->TimerList().empty() && m->TimerList()[0].get() == timer.get();
        EXPECT_EQ(listed, c.listedAfter);
        EXPECT_EQ(timer->bStart, c.startedAfter);
    }
}

TEST_F(TimerTest, TheCallbackGetsItsArgumentAndTheOvershootIsDropped) {
    std::vector<std::string> seen;
    // any_cast wants the exact stored type. The argument is therefore built as a std::string; a
    // bare literal would be stored as const char* and the cast would throw.
    auto timer = std::make_shared<Timer>(
        [&seen](const std::any& para) { seen.push_back(std::any_cast<std::string>(para)); }, 0.6f, -1,
        std::string("para"));
    timer->Start();
    driver.PumpFrames(3, kDt);  // 0.6 - 0.75 < 0: fires, back to 0.6 (not 0.45)
    ASSERT_EQ(seen, (std::vector<std::string>{"para"}));
    EXPECT_FLOAT_EQ(timer->mDuration, 0.6f);
}

TEST_F(TimerTest, StartedTwiceItTicksTwiceAFrameAndOneStopRemovesOneEntry) {
    std::vector<long long> fired;
    auto timer = Noting(1, -1, fired);
    timer->Start();
    timer->Start();
    ASSERT_EQ(manager->TimerList().size(), 2u);
    // Both entries point to the same timer, so one frame takes off 2 x 0.25 and leaves 0.5.
    driver.PumpFrames(1, kDt);
    EXPECT_FLOAT_EQ(timer->mDuration, 0.5f);
    // Frame 2 brings the time to 0. On frame 3 the first tick goes to -0.25, fires and sets it
    // back to 1, and the second tick leaves 0.75.
    driver.PumpFrames(2, kDt);  // frame 3: the first tick fires, the second runs on
    EXPECT_EQ(fired, (std::vector<long long>{3}));
    EXPECT_FLOAT_EQ(timer->mDuration, 0.75f);

    // The flag belongs to the timer and not to an entry: it is cleared although one entry is still
    // listed.
    timer->Stop();
    EXPECT_EQ(manager->TimerList().size(), 1u);
    EXPECT_FALSE(timer->bStart);
}

TEST_F(TimerTest, ResetDropsEveryTimerButLeavesItsFlagSet) {
    std::vector<long long> fired;
    auto a = Noting(1, -1, fired), b = Noting(2, 1, fired);
    a->Start();
    b->Start();
    manager->Reset();
    // Reset empties the list without touching the timers, so bStart alone does not tell whether a
    // timer will tick.
    EXPECT_TRUE(manager->TimerList().empty());
    EXPECT_TRUE(a->bStart);
    EXPECT_TRUE(b->bStart);
    driver.PumpFrames(10, kDt);
    EXPECT_TRUE(fired.empty());

    a->Start();  // only a new start lists it again
    // Ten frames have passed and the timer still has its full 1 s, so the fifth of these frames,
    // number 15, is the first below 0.
    driver.PumpFrames(5, kDt);
    EXPECT_EQ(fired, (std::vector<long long>{15}));
}

TEST_F(TimerTest, ThrowingCallbacksAreLoggedAndStarveNoLaterTimer) {
    int aTries = 0;
    auto failingLoop = std::make_shared<Timer>(
        [&aTries](const std::any&) {
            ++aTries;
            throw std::runtime_error("loop broke");
        },
        0, -1);
    // Throws an int, which a handler for std::exception does not catch; the manager needs a
    // catch-all for this one.
    auto failingOnce = std::make_shared<Timer>([](const std::any&) { throw 7; }, 0, 1);
    std::vector<long long> fired;
    auto timeout = Noting(0.5f, 1, fired);  // stands for the socket connect time-out
    // The failing loop is listed ahead of the time-out, so an exception that escaped from it would
    // keep the time-out from ticking.
    failingLoop->Start();
    timeout->Start();
    failingOnce->Start();

    driver.PumpFrames(4, kDt);
    // 0.5 s is used up exactly on frame 2, so it fires on frame 3 as it would without the failing
    // neighbours.
    EXPECT_EQ(fired, (std::vector<long long>{3}));
    EXPECT_EQ(aTries, 4);
    EXPECT_TRUE(Listed(failingLoop));
    // The one-shot still did its bookkeeping and left the list.
    EXPECT_FALSE(Listed(failingOnce));
    EXPECT_FALSE(failingOnce->bStart);
    EXPECT_TRUE(driver.LogContains("Failed to run a timer callback: loop broke."));
    EXPECT_TRUE(driver.LogContains("Failed to run a timer callback: unknown exception."));
    // Four frames of the failing loop plus one run of the one-shot.
    EXPECT_EQ(driver.CountLogs(host::LogType::Exception), 5u);
}

TEST_F(TimerTest, ATimerStoppedByItsOwnCallbackStaysStopped) {
    std::shared_ptr<Timer> timer;
    int fired = 0;
    // Captured by reference because the pointer is still empty while the lambda is built; a copy
    // would stay empty and Stop would be called on nothing.
    timer = std::make_shared<Timer>(
        [&](const std::any&) {
            ++fired;
            timer->Stop();
        },
        0, -1);
    timer->Start();
    driver.PumpFrames(3, kDt);
    // An endless loop would fire on all three frames. One firing shows that the manager does not
    // list the timer again after its callback stopped it.
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer->bStart);
    EXPECT_TRUE(manager->TimerList().empty());
}

TEST_F(TimerTest, ATimerWhoseLastOwnerLetsGoInItsCallbackFinishesSafely) {
    int fired = 0;
    {
        // The timer's own handle ends with this block. The callback uses just the outer counter,
        // so it does not keep the timer alive either.
        auto timer = std::make_shared<Timer>([&fired](const std::any&) { ++fired; }, 0, 1);
        timer->Start();
    }
    // The list is now the only owner; the firing drops it from there.
    driver.PumpFrames(2, kDt);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(manager->TimerList().empty());
}

class UpdateProbe : public host::Component {
public:
    // Must be set before the first frame, since OnUpdate uses it without a check.
    std::vector<std::string>* journal = nullptr;
    void OnUpdate() override { journal->push_back("update"); }
};

TEST_F(TimerTest, TimersTickAfterTheFrameUpdatesAndNotInInUpdate) {
    std::vector<std::string> journal;
    // Created after the manager, so its per-frame notice would come later.
    driver.Host().CreateObject("Probe")->AddComponent<UpdateProbe>()->journal = &journal;
    auto timer = std::make_shared<Timer>([&journal](const std::any&) { journal.push_back("timer"); }, 0, -1);
    timer->Start();
    // With duration 0 any tick would fire at once, so an empty journal shows that InUpdate does
    // not tick the timers.
    manager->InUpdate(1.0f);
    EXPECT_TRUE(journal.empty());
    driver.PumpFrames(2, kDt);
    EXPECT_EQ(journal, (std::vector<std::string>{"update", "timer", "update", "timer"}));
}

TEST_F(TimerTest, MisuseFailsLoudly) {
    // An empty callback is refused when the timer is built, not at its first firing.
    EXPECT_THROW(Timer(Timer::Callback{}, 1, 1), std::invalid_argument);
    auto timer = std::make_shared<Timer>([](const std::any&) {}, 1, 1);
    TimerManager::SetInstance(nullptr);
    // Without a manager Start throws before it sets the flag, so the timer does not claim to be
    // running.
    EXPECT_THROW(timer->Start(), std::logic_error);
    EXPECT_FALSE(timer->bStart);
    // Removing a timer that is not listed is reported by false and does not throw.
    EXPECT_FALSE(manager->RemoveTimer(timer.get()));
}

}  // namespace
