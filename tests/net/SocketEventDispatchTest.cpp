/*
 * Tests an event queue that holds socket events by socket and kind and hands them to listeners
 * when Dispatch is called. The tests register listeners, push events, dispatch, and compare what
 * the listeners saw, usually through the fixture's call log. A push only queues, so nothing is
 * logged until Dispatch runs, and the listener registered at that moment decides the outcome. The
 * last test counts calls atomically instead, because its pushes come from several threads.
 */
#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "framework/CommonCShaperCallFun.h"
#include "net/Protocal.h"
#include "net/SocketEventDispatch.h"

using FrameWork::CommonCShaperCallFun;
using namespace FrameWork::Net;

namespace {

// The expected log strings below hold these values as text, connect as 1, disconnect as 3 and
// failed as 4, so renumbering the enum breaks them.
constexpr int32_t kConnect = static_cast<int32_t>(Protocal::OnConnect);
constexpr int32_t kDisconnect = static_cast<int32_t>(Protocal::OnDisconnect);
constexpr int32_t kFailed = static_cast<int32_t>(Protocal::OnConnectFailed);

// Listeners that write "socket:kind:text" into one call log.
class DispatchFixture : public ::testing::Test {
protected:
    // The listener writes through this, so it must not be called after the fixture is gone. The
    // entry is logged before also runs, so whatever also pushes or removes comes after it.
    std::shared_ptr<CommonCShaperCallFun> Listener(int32_t socket, int32_t kind,
                                                   std::function<void()> also = {}) {
        // any_cast throws unless the payload is a std::string. Dispatch lets no listener exception
        // out, so a payload of another type would show up as a missing entry, not as an error.
        return std::make_shared<CommonCShaperCallFun>([this, socket, kind, also](const std::any& value) {
            calls.push_back(std::to_string(socket) + ":" + std::to_string(kind) + ":" +
                            std::any_cast<std::string>(value));
            if (also) also();
        });
    }
    void Listen(int32_t socket, int32_t kind, std::function<void()> also = {}) {
        dispatch.AddSocketEventListener(socket, kind, Listener(socket, kind, std::move(also)));
    }

    SocketEventDispatch dispatch;
    std::vector<std::string> calls;
};

TEST_F(DispatchFixture, RepeatsOfOneKindForOneSocketMergeIntoTheFirst) {
    Listen(2, kDisconnect);
    Listen(3, kDisconnect);
    dispatch.PushSocketEvent(2, kDisconnect, "first");
    dispatch.PushSocketEvent(2, kDisconnect, "second");
    dispatch.PushSocketEvent(3, kDisconnect, "other");
    dispatch.PushSocketEvent(2, kDisconnect, "third");
    // Four pushes leave two events: "second" and "third" merge into "first", even with socket 3's
    // event pushed in between.
    EXPECT_EQ(dispatch.PendingCount(), 2u);
    dispatch.Dispatch();
    EXPECT_EQ(calls, (std::vector<std::string>{"2:3:first", "3:3:other"}));
    calls.clear();
    dispatch.Dispatch();
    EXPECT_TRUE(calls.empty()) << "a dispatch empties the lists";
    dispatch.PushSocketEvent(2, kDisconnect, "again");
    dispatch.Dispatch();
    EXPECT_EQ(calls, (std::vector<std::string>{"2:3:again"}));
}

TEST_F(DispatchFixture, EventsWithoutAListenerAtDispatchTimeAreDiscarded) {
    Listen(2, kDisconnect);
    Listen(2, kConnect);
    Listen(5, kConnect);
    dispatch.PushSocketEvent(2, kDisconnect, "gone");
    dispatch.PushSocketEvent(2, kConnect, "kept?");
    dispatch.PushSocketEvent(5, kConnect, "removed");
    dispatch.PushSocketEvent(9, kConnect, "never had one");
    // The events are already queued when the listeners go: clearing takes both kinds of socket 2,
    // removing takes the single kind of socket 5.
    dispatch.ClearSocketEventLister(2);
    dispatch.RemoveSocketEventListener(5, kConnect);
    dispatch.Dispatch();
    EXPECT_TRUE(calls.empty());
    Listen(2, kConnect);
    dispatch.Dispatch();
    EXPECT_TRUE(calls.empty()) << "a discarded event does not come back";
}

TEST_F(DispatchFixture, ANewListenerReplacesTheOldOneAndClearRemovesAll) {
    int old = 0;
    dispatch.AddSocketEventListener(1, kConnect,
                                    std::make_shared<CommonCShaperCallFun>([&](const std::any&) { ++old; }));
    Listen(1, kConnect);
    dispatch.PushSocketEvent(1, kConnect, "x");
    dispatch.Dispatch();
    EXPECT_EQ(old, 0);
    EXPECT_EQ(calls.size(), 1u);
    Listen(4, kFailed);
    dispatch.Clear();
    EXPECT_FALSE(dispatch.HasListener(1, kConnect));
    EXPECT_FALSE(dispatch.HasListener(4, kFailed));
}

TEST_F(DispatchFixture, AFailingListenerCostsTheOthersNothing) {
    // The throwing listener's event is pushed first, so the other two can only be logged if the
    // dispatch carries on after the exception.
    dispatch.AddSocketEventListener(1, kConnect, std::make_shared<CommonCShaperCallFun>([](const std::any&) {
                                        throw std::runtime_error("listener bug");
                                    }));
    Listen(2, kConnect);
    Listen(3, kConnect);
    dispatch.PushSocketEvent(1, kConnect, "a");
    dispatch.PushSocketEvent(2, kConnect, "b");
    dispatch.PushSocketEvent(3, kConnect, "c");
    EXPECT_NO_THROW(dispatch.Dispatch());
    EXPECT_EQ(calls, (std::vector<std::string>{"2:1:b", "3:1:c"}));
}

TEST_F(DispatchFixture, PushesFromAListenerMergeAgainstTheDispatchInProgress) {
    // Socket 2's listener raises a repeat of its own event (merged away) and a
    // new kind for socket 3 (dispatched in the next round, not this one).
    Listen(2, kDisconnect, [this] {
        dispatch.PushSocketEvent(2, kDisconnect, "repeat");
        dispatch.PushSocketEvent(3, kFailed, "new");
    });
    Listen(3, kFailed);
    dispatch.PushSocketEvent(2, kDisconnect, "lost");
    dispatch.Dispatch();
    EXPECT_EQ(calls, (std::vector<std::string>{"2:3:lost"}));
    // The second round logs only socket 3's event. Had "repeat" been deferred rather than merged,
    // "2:3:repeat" would appear here too.
    dispatch.Dispatch();
    EXPECT_EQ(calls, (std::vector<std::string>{"2:3:lost", "3:4:new"}));
}

TEST_F(DispatchFixture, ListenersMayRemoveLaterListenersWhileDispatching) {
    // Socket 2's event is in the same round as the removal, so its listener must not be fetched
    // ahead of its turn.
    Listen(1, kConnect, [this] { dispatch.ClearSocketEventLister(2); });
    Listen(2, kConnect);
    dispatch.PushSocketEvent(1, kConnect, "a");
    dispatch.PushSocketEvent(2, kConnect, "b");
    dispatch.Dispatch();
    EXPECT_EQ(calls, (std::vector<std::string>{"1:1:a"}));
}

TEST_F(DispatchFixture, PushesFromManyThreadsWhileDispatchingLoseNothingButRepeats) {
    constexpr int kThreads = 4;
    constexpr int kSockets = 50;
    std::atomic<int> seen{0};
    // Thread t pushes sockets t * 50 to t * 50 + 49, so the 200 pairs are distinct, nothing can
    // merge, and the count must be exactly 200.
    for (int s = 0; s < kThreads * kSockets; ++s)
        dispatch.AddSocketEventListener(
            s, kDisconnect,
            std::make_shared<CommonCShaperCallFun>([&](const std::any&) { seen.fetch_add(1); }));
    std::vector<std::thread> threads;
    std::atomic<bool> go{false};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            for (int s = 0; s < kSockets; ++s) dispatch.PushSocketEvent(t * kSockets + s, kDisconnect, "x");
        });
    go = true;
    for (int i = 0; i < 200; ++i) dispatch.Dispatch();
    for (auto& t : threads) t.join();
    // The loop may finish before the threads do. This dispatch, after the joins, collects what
    // they pushed late.
    dispatch.Dispatch();
    EXPECT_EQ(seen.load(), kThreads * kSockets);
}

}  // namespace
