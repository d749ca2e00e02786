/*
 * Tests coroutines that a component starts and the host resumes frame by frame. The small routines
 * here wait on something and then write to variables of the test, so a log or a counter tells in
 * which frame they went on. The first stretch runs inside StartRoutine, up to the first wait,
 * which is why a counter can be one ahead of the frames pumped. Beyond timing, the tests cover how
 * a routine ends: by finishing, by throwing, by being stopped, or by losing its owner or host.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/AsyncOperation.h"
#include "platform/host/Host.h"
#include "support/HostDriver.h"

namespace {

struct Owner : host::Component {};

// Holds a routine back until done is set, and counts how often it is asked.
struct Flag : host::Waiter {
    bool done = false;
    int polls = 0;
    bool KeepWaiting() override {
        ++polls;
        return !done;
    }
};

host::Routine Steps(std::vector<std::string>& log, host::Host& h) {
    log.push_back("first@" + std::to_string(h.Time().frameCount));
    co_await host::WaitNextFrame{};
    log.push_back("next@" + std::to_string(h.Time().frameCount));
    co_await host::WaitFrames{3};
    log.push_back("frames@" + std::to_string(h.Time().frameCount));
    co_await host::WaitEndOfFrame{};
    log.push_back("eof@" + std::to_string(h.Time().frameCount));
}

TEST(RoutineTest, FirstStepRunsInsideStartAndEachWaitResumesOnTime) {
    testsupport::HostDriver d("routine");
    auto owner = d.Host().CreateObject("O")->AddComponent<Owner>();
    std::vector<std::string> log;
    auto handle = owner->StartRoutine(Steps(log, d.Host()));
    EXPECT_EQ(log, (std::vector<std::string>{"first@0"}));
    d.PumpFrames(5);
    // Started in frame 0, the next-frame wait ends in frame 1, three frames more make 4, and the
    // end of frame comes within that same frame 4. The fifth frame pumped has nothing left to
    // resume.
    EXPECT_EQ(log, (std::vector<std::string>{"first@0", "next@1", "frames@4", "eof@4"}));
    EXPECT_TRUE(handle->IsDone());
}

host::Routine WaitTwoSeconds(bool& done) {
    co_await host::WaitSeconds{2.0};
    done = true;
}

TEST(RoutineTest, SecondsFollowScaledTime) {
    testsupport::HostDriver d("seconds");
    auto owner = d.Host().CreateObject("O")->AddComponent<Owner>();
    bool done = false;
    owner->StartRoutine(WaitTwoSeconds(done));
    d.PumpFrames(7, 0.25);  // 1.75 s
    EXPECT_FALSE(done);
    // The eighth quarter reaches 2.0 exactly, as 0.25 has no rounding error in binary.
    d.PumpFrames(1, 0.25);
    EXPECT_TRUE(done);

    done = false;
    // The 20 frames below are 5 s of unscaled time, well past the 2 s wait, but at scale 0 they
    // add nothing to the scaled clock.
    d.Host().Time().timeScale = 0;
    owner->StartRoutine(WaitTwoSeconds(done));
    d.PumpFrames(20, 0.25);
    EXPECT_FALSE(done) << "a stopped clock never ends a scaled wait";
}

host::Routine Child(std::vector<std::string>& log, bool fail) {
    log.push_back("child-start");
    co_await host::WaitNextFrame{};
    if (fail) throw std::runtime_error("child failed");
    log.push_back("child-end");
}

host::Routine Parent(std::vector<std::string>& log, bool fail, host::Host& h) {
    log.push_back("parent-start");
    try {
        // A throw in Child surfaces at this co_await, so the catch below sees it as if from a
        // plain call, and the line after is skipped.
        co_await Child(log, fail);
        log.push_back("parent-after@" + std::to_string(h.Time().frameCount));
    } catch (const std::exception& e) {
        log.push_back(std::string("caught:") + e.what());
    }
}

TEST(RoutineTest, NestedRoutineRunsInlineAndResumesCallerWhenItEnds) {
    testsupport::HostDriver d("nested");
    auto owner = d.Host().CreateObject("O")->AddComponent<Owner>();
    std::vector<std::string> log;
    owner->StartRoutine(Parent(log, false, d.Host()));
    EXPECT_EQ(log, (std::vector<std::string>{"parent-start", "child-start"}));
    d.PumpFrames(1);
    // The child's end and the parent's next line fall in the same frame 1: going back to the
    // caller costs no extra frame.
    EXPECT_EQ(log, (std::vector<std::string>{"parent-start", "child-start", "child-end", "parent-after@1"}));

    log.clear();
    owner->StartRoutine(Parent(log, true, d.Host()));
    d.PumpFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"parent-start", "child-start", "caught:child failed"}));
}

host::Routine Failing(int& after) {
    co_await host::WaitNextFrame{};
    throw std::runtime_error("routine broke");
    after++;
}

host::Routine Counting(int& ticks) {
    while (true) {
        ++ticks;
        co_await host::WaitNextFrame{};
    }
}

TEST(RoutineTest, ExceptionEndsOnlyThatRoutineAndIsLogged) {
    testsupport::HostDriver d("except");
    auto owner = d.Host().CreateObject("O")->AddComponent<Owner>();
    int after = 0, ticks = 0;
    auto failing = owner->StartRoutine(Failing(after), "Failing");
    auto counting = owner->StartRoutine(Counting(ticks));
    d.PumpFrames(3);
    EXPECT_TRUE(failing->IsDone());
    EXPECT_EQ(after, 0);
    // One tick inside StartRoutine and one in each of the 3 frames, untouched by the other
    // routine's failure.
    EXPECT_EQ(ticks, 4);
    EXPECT_TRUE(d.LogContains("routine broke"));
    EXPECT_EQ(d.CountLogs(host::LogType::Exception), 1u);
}

TEST(RoutineTest, RoutinesOfDestroyedOrDeactivatedObjectsNeverResume) {
    testsupport::HostDriver d("stop");
    auto obj = d.Host().CreateObject("O");
    auto owner = obj->AddComponent<Owner>();
    int ticks = 0;
    owner->StartRoutine(Counting(ticks));
    d.PumpFrames(1);
    EXPECT_EQ(ticks, 2);
    obj->SetActive(false);
    d.PumpFrames(2);
    obj->SetActive(true);
    d.PumpFrames(2);
    EXPECT_EQ(ticks, 2) << "deactivation stops routines for good";

    owner->StartRoutine(Counting(ticks));
    EXPECT_EQ(ticks, 3);
    d.Host().Destroy(obj.get());
    // Destroy waits for the end of the frame, so the first of these 3 frames still resumes the
    // routine and takes ticks from 3 to 4.
    d.PumpFrames(3);
    EXPECT_EQ(ticks, 4) << "the frame of the deferred destroy still ran it once";
    // Zero also covers the routine that deactivation stopped, so the host has let go of both.
    EXPECT_EQ(d.Host().RoutineCount(), 0u);
}

// Takes the waiter by value, so that the coroutine's own frame keeps it alive during the wait.
host::Routine WaitOn(std::shared_ptr<host::Waiter> w, bool& done) {
    co_await w;
    done = true;
}

host::Routine WaitOp(std::shared_ptr<host::AsyncOperation> op, long long& at, host::Host& h) {
    co_await op;
    at = h.Time().frameCount;
}

host::Routine WaitFixed(int& n) {
    co_await host::WaitFixedStep{};
    ++n;
    co_await host::WaitFixedStep{};
    ++n;
}

TEST(RoutineTest, WaiterIsPolledAtYieldThenEachFrameAndAsyncCompletesLater) {
    testsupport::HostDriver d("waiter");
    auto owner = d.Host().CreateObject("O")->AddComponent<Owner>();
    auto flag = std::make_shared<Flag>();
    bool done = false;
    owner->StartRoutine(WaitOn(flag, done));
    // The flag is asked at once, inside StartRoutine, and then once per frame: 1 + 2 = 3. After
    // done is set, the next frame's poll lets the routine go on.
    EXPECT_EQ(flag->polls, 1);
    d.PumpFrames(2);
    EXPECT_EQ(flag->polls, 3);
    flag->done = true;
    d.PumpFrames(1);
    EXPECT_TRUE(done);

    auto op = std::make_shared<host::DeferredOperation>(nullptr, 2);
    // The operation is handed to the host, which completes it two frames on. Starting at as -1
    // keeps a routine that never resumed from passing.
    d.Host().AddPending(op);
    long long at = -1;
    owner->StartRoutine(WaitOp(op, at, d.Host()));
    long long start = d.Host().Time().frameCount;
    d.PumpFrames(3);
    EXPECT_EQ(at, start + 2);

    int fixed = 0;
    owner->StartRoutine(WaitFixed(fixed));
    d.PumpFrames(1, 0.05);  // 2 fixed steps of 0.02 inside 0.05 s
    // Each wait takes a fixed step of its own, so reaching 2 shows that a routine can go on twice
    // within one frame.
    EXPECT_EQ(fixed, 2);
}

// A nested routine that reports once, then waits until told to end.
host::Routine Reporting(std::function<void()> report, const bool& end) {
    report();
    while (!end) co_await host::WaitNextFrame{};
}

// The callback is named before the co_await: g++ 12 destroys the captures of
// a lambda built inside a co_await operand twice.
host::Routine HandsOverACallback(std::shared_ptr<int> token, int& reports, const bool& end) {
    std::function<void()> report = [token, &reports] { ++reports; };
    // Dropping the parameter leaves the callback as the one holder inside the routine, and moving
    // the callback on adds no copy. With the test's own pointer that makes the count of 2 checked
    // below.
    token.reset();
    co_await Reporting(std::move(report), end);
}

// Whatever ends a routine, the frames of its nested routines go with it and
// give back what their arguments held, once: the token's count is back to
// the test's own reference, neither kept nor released twice.
TEST(RoutineTest, NestedRoutineArgumentsAreGivenBackOnceHoweverTheRoutineEnds) {
    enum class End { Finishes, Stopped, OwnerDestroyed, HostGone };
    const struct {
        const char* name;
        End how;
    } cases[] = {{"finishes", End::Finishes},
                 {"stopped", End::Stopped},
                 {"owner destroyed", End::OwnerDestroyed},
                 {"host gone", End::HostGone}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto token = std::make_shared<int>(0);
        // A weak pointer is not part of use_count, so it can watch the token without changing the
        // numbers.
        std::weak_ptr<int> kept = token;  // read after every frame is gone
        int reports = 0;
        bool end = false;
        {
            // The driver lives in this inner block so that the host is gone at its closing brace,
            // which is all the HostGone case needs.
            testsupport::HostDriver d("nested-args");
            auto obj = d.Host().CreateObject("O");
            auto owner = obj->AddComponent<Owner>();
            auto handle = owner->StartRoutine(HandsOverACallback(token, reports, end));
            d.PumpFrames(2);
            EXPECT_EQ(token.use_count(), 2) << "the waiting callback holds it";
            switch (c.how) {
                case End::Finishes:
                    end = true;
                    d.PumpFrames(1);
                    EXPECT_TRUE(handle->IsDone());
                    break;
                case End::Stopped:
                    // Stop gives the arguments back at once, as the count is checked with no frame
                    // pumped. A destroyed owner needs frames first, because Destroy is deferred.
                    handle->Stop();
                    break;
                case End::OwnerDestroyed:
                    d.Host().Destroy(obj.get());
                    d.PumpFrames(2);
                    break;
                case End::HostGone:
                    break;
            }
            // With HostGone the host is still alive here and the callback still held, so the count
            // is left to the check after the block.
            if (c.how != End::HostGone) {
                EXPECT_EQ(token.use_count(), 1);
            }
        }
        EXPECT_EQ(reports, 1);
        EXPECT_EQ(token.use_count(), 1);
        token.reset();
        EXPECT_TRUE(kept.expired());
    }
}

}  // namespace
