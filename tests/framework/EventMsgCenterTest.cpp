/*
 * Checks how calls queued on the shared EventMsgCenter are run by Update(). A test fires messages
 * through a CommonEventSet with FireMsgThread, or queues a bare function with FireMsgMainThread,
 * then calls Update() on the test's own thread and looks at what ran and in which order. Count()
 * tells how many calls still wait. The handlers write to plain locals of the test, which works
 * because they run inside Update() on the thread that owns those locals.
 */
#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "framework/CommonCShaperCallFun.h"
#include "framework/CommonEventSet.h"
#include "framework/EventMsgCenter.h"

namespace {

using FrameWork::CommonCShaperCallFun;
using FrameWork::CommonEventSet;
using FrameWork::EventMsgCenter;

// The queue is one instance shared by the tests, so a call left behind would run in a later one.
// Update() runs the waiting calls, and TearDown comes after the locals of the test body are gone.
// A test must therefore drain any queued call that refers to its own locals.
class EventMsgCenterTest : public ::testing::Test {
protected:
    void SetUp() override { EventMsgCenter::Instance().Update(); }  // start from an empty queue
    void TearDown() override { EventMsgCenter::Instance().Update(); }
};

TEST_F(EventMsgCenterTest, WorkerFiresRunOnTheMainThreadInTheNextDrain) {
    CommonEventSet set;
    const auto mainThread = std::this_thread::get_id();
    long long calls = 0;
    long long sum = 0;
    bool allOnMain = true;
    set.RegisterMsg("WORK", std::make_shared<CommonCShaperCallFun>([&](const std::any& v) {
                        ++calls;
                        // any_cast needs the exact type that was fired: the workers pass t, an
                        // int. Another type would throw here and leave the sum short.
                        sum += std::any_cast<int>(v);
                        allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
                    }));
    constexpr int kThreads = 8;
    constexpr int kFires = 10000;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&set, t] {
            for (int i = 0; i < kFires; ++i) set.FireMsgThread("WORK", t);
        });
    // Joining first makes the count below exact and lets the main thread read the plain counters
    // without a lock.
    for (auto& w : workers) w.join();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(EventMsgCenter::Instance().Count(), static_cast<size_t>(kThreads * kFires));

    EventMsgCenter::Instance().Update();
    EXPECT_EQ(calls, kThreads * kFires);
    // Each worker adds its own number 10000 times, so the sum is 10000 * 28 = 280000. A lost fire
    // swapped for a doubled one would keep the call count but could change this sum.
    EXPECT_EQ(sum, static_cast<long long>(kFires) * (0 + 1 + 2 + 3 + 4 + 5 + 6 + 7));
    EXPECT_TRUE(allOnMain);
    EXPECT_EQ(EventMsgCenter::Instance().Count(), 0u);
}

TEST_F(EventMsgCenterTest, QueuedCallsRunInOrderAndAThrowDoesNotStopTheDrain) {
    std::vector<int> order;
    auto& center = EventMsgCenter::Instance();
    center.FireMsgMainThread([&] { order.push_back(1); });
    center.FireMsgMainThread([] { throw std::runtime_error("queued failure"); });
    // An empty function may be queued; the drain passes over it and still reaches the call behind
    // it.
    center.FireMsgMainThread(nullptr);
    center.FireMsgMainThread([&] { order.push_back(2); });
    center.Update();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(EventMsgCenterTest, MainThreadFireQueuedDuringTheDrainRunsInTheSameDrain) {
    CommonEventSet set;
    std::vector<std::string> journal;
    set.RegisterMsg("SECOND", std::make_shared<CommonCShaperCallFun>(
                                  [&](const std::any&) { journal.push_back("second"); }));
    set.RegisterMsg("FIRST", std::make_shared<CommonCShaperCallFun>([&](const std::any&) {
                        journal.push_back("first");
                        // This fire comes from the thread that is draining, so it joins the
                        // current drain: the single Update() below yields both entries.
                        set.FireMsgThread("SECOND", {});
                    }));
    set.FireMsgThread("FIRST", {});
    EventMsgCenter::Instance().Update();
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "second"}));
}

TEST_F(EventMsgCenterTest, WorkerFireQueuedDuringTheDrainWaitsForTheNextDrain) {
    CommonEventSet set;
    std::atomic<bool> workerStarted{false};
    std::atomic<bool> workerQueued{false};
    int lateCalls = 0;
    std::thread worker;
    set.RegisterMsg("LATE", std::make_shared<CommonCShaperCallFun>([&](const std::any&) { ++lateCalls; }));
    set.RegisterMsg("START", std::make_shared<CommonCShaperCallFun>([&](const std::any&) {
                        worker = std::thread([&] {
                            workerStarted = true;
                            set.FireMsgThread("LATE", {});
                            workerQueued = true;
                        });
                        while (!workerStarted) std::this_thread::yield();
                        // Give the worker time to block on the queue's lock.
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                        // The flag is set after FireMsgThread returns, so false here means the
                        // worker's fire is still held up while this handler runs.
                        EXPECT_FALSE(workerQueued.load());
                    }));
    set.FireMsgThread("START", {});
    EventMsgCenter::Instance().Update();
    // Once the drain has ended the worker can finish its fire. Joining before the second Update()
    // makes sure LATE is queued by then, and lets lateCalls be read as 0 beforehand.
    worker.join();
    EXPECT_EQ(lateCalls, 0);
    EventMsgCenter::Instance().Update();
    EXPECT_EQ(lateCalls, 1);
}

TEST_F(EventMsgCenterTest, FireQueuedForASetThatIsGoneIsDropped) {
    int calls = 0;
    {
        CommonEventSet set;
        set.RegisterMsg("MSG", std::make_shared<CommonCShaperCallFun>([&](const std::any&) { ++calls; }));
        // The join puts the fire in the queue before the closing brace destroys the set, so the
        // drain below meets a message whose set no longer exists.
        std::thread([&set] { set.FireMsgThread("MSG", {}); }).join();
    }
    EventMsgCenter::Instance().Update();
    EXPECT_EQ(calls, 0);
}

}  // namespace

namespace {

TEST_F(EventMsgCenterTest, ADrainCalledFromAQueuedCallRunsTheRestInOrderAndCountsWhatWaits) {
    auto& center = EventMsgCenter::Instance();
    std::vector<std::string> order;
    size_t waitingSeenByFirst = 0;
    center.FireMsgMainThread([&] {
        order.push_back("first");
        waitingSeenByFirst = center.Count();
        center.FireMsgMainThread([&] { order.push_back("queued by first"); });
        // The nested drain takes over what waits, including the call queued just above, and
        // returns before "first done" is noted. That is why "first done" comes last in the
        // expected order.
        center.Update();
        order.push_back("first done");
    });
    center.FireMsgMainThread([&] { order.push_back("second"); });
    center.FireMsgMainThread(nullptr);
    center.FireMsgMainThread([&] { order.push_back("third"); });
    center.Update();
    // The running call is no longer counted, but the empty function is: "second", the null entry
    // and "third" make 3.
    EXPECT_EQ(waitingSeenByFirst, 3u);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third", "queued by first", "first done"}));
    EXPECT_EQ(center.Count(), 0u);
    // The queue works as before after a large burst gave its storage back.
    CommonEventSet set;
    long long sum = 0;
    set.RegisterMsg("N", std::make_shared<CommonCShaperCallFun>(
                             [&](const std::any& v) { sum += std::any_cast<int>(v); }));
    // The second round fills the queue again after a burst was drained, and both rounds must
    // deliver in full: 2 * 20000 fires of 1 give 40000.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 20000; ++i) set.FireMsgThread("N", 1);
        EXPECT_EQ(center.Count(), 20000u);
        center.Update();
    }
    EXPECT_EQ(sum, 40000);
}

}  // namespace
