/*
 * Checks how the network manager hands queued frames and socket events to the main thread, and
 * what it does with messages when no connector is current. Many tests queue frames directly and
 * run one update, so no socket is involved; others send through a loopback server. Within an
 * update frames go first and socket events after them, and messages sent without a connector wait
 * in a resend buffer until FlushErrorSendMsg.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "net/NetFixture.h"
#include "script/LuaManager.h"

namespace nettest {
namespace {

using FrameWork::LuaManager;

constexpr int kDisconnect = static_cast<int>(Protocal::OnDisconnect);

class NetManagerTest : public NetFixture {
protected:
    static void Queue(int id, const Bytes& payload) {
        NetManager::RevSockectEven(id, std::make_shared<ByteBuffer>(payload));
    }
};

TEST_F(NetManagerTest, FramesReachTheReceiveFunctionInOrderBeforeTheSocketEvents) {
    auto c = Connector();
    // The event is pushed before the frames, so the expected log can come only from the order of
    // work inside the update.
    net->EventDispatch()->PushSocketEvent(c->GUIID(), kDisconnect, "lost");
    Queue(1, {1});
    Queue(2, {2});
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"frame 1", "frame 2", "event OnDisconnect"}));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].payload, Bytes{2});
}

TEST_F(NetManagerTest, OneCallPerSocketAndKindPerDispatchFirstTextWins) {
    auto two = Connector();
    auto three = Connector();
    auto& dispatch = *net->EventDispatch();
    // The three pushes share socket and kind and become one call with "a"; the other socket's
    // event is counted apart.
    for (const char* text : {"a", "b", "c"}) dispatch.PushSocketEvent(two->GUIID(), kDisconnect, text);
    dispatch.PushSocketEvent(three->GUIID(), kDisconnect, "d");
    Step();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].socket, two->GUIID());
    EXPECT_EQ(events[0].text, "a");
    EXPECT_EQ(events[1].socket, three->GUIID());
}

TEST_F(NetManagerTest, WithoutAReceiveFunctionFramesAreDropped) {
    net->SetLuaRevEventFun(nullptr);
    Queue(1, {});
    Step();
    EXPECT_EQ(NetManager::QueuedFrameCount(), 0u);
    EXPECT_TRUE(frames.empty());
}

TEST_F(NetManagerTest, AFailingReceiveFunctionKeepsTheRestForTheNextFrame) {
    int calls = 0;
    net->SetLuaRevEventFun([&](int id, const std::shared_ptr<ByteBuffer>&) {
        ++calls;
        log.push_back("frame " + std::to_string(id));
        // Frame 2 has already left the queue when this throws, so it is not delivered again. That
        // leaves frame 3 and the pending event; frame 4 then queues behind frame 3.
        if (id == 2) throw std::runtime_error("script error");
    });
    auto c = Connector();
    Queue(1, {});
    Queue(2, {});
    Queue(3, {});
    net->EventDispatch()->PushSocketEvent(c->GUIID(), kDisconnect, "lost");
    EXPECT_THROW(net->OnUpdate(), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"frame 1", "frame 2"})) << "no events after the failure";
    EXPECT_EQ(NetManager::QueuedFrameCount(), 1u);
    Queue(4, {});
    net->OnUpdate();
    EXPECT_EQ(log,
              (std::vector<std::string>{"frame 1", "frame 2", "frame 3", "frame 4", "event OnDisconnect"}));
}

TEST_F(NetManagerTest, SettingAReceiveFunctionReleasesTheOneItReplaces) {
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    net->SetLuaRevEventFun([token](int, const std::shared_ptr<ByteBuffer>&) {});
    // Now the stored function holds the last reference, and the weak pointer shows when it is
    // destroyed.
    token.reset();
    EXPECT_FALSE(watch.expired());
    net->SetLuaRevEventFun([](int, const std::shared_ptr<ByteBuffer>&) {});
    EXPECT_TRUE(watch.expired());
}

TEST_F(NetManagerTest, AReceiveFunctionMayReplaceItselfWhileRunning) {
    std::vector<int> second;
    net->SetLuaRevEventFun([&](int, const std::shared_ptr<ByteBuffer>&) {
        // Replaces the function whose call is still in progress. Frame 1 is used up by the old
        // one, and frame 2 in the same update must already go to the new one.
        net->SetLuaRevEventFun([&](int id, const std::shared_ptr<ByteBuffer>&) { second.push_back(id); });
    });
    Queue(1, {});
    Queue(2, {});
    Step();
    EXPECT_EQ(second, std::vector<int>{2});
}

TEST_F(NetManagerTest, LuaDisposeReleasesTheReceiveFunctionUntilANewOneIsSet) {
    auto lua = app->AddComponent<LuaManager>();
    LuaManager::SetInstance(lua.get());
    auto routine = net->StartRoutine(net->Init());
    // Init runs as a routine, so it gets a frame before the dispose message is raised.
    Step();
    lua->ExecuteMsg(LuaManager::MSG_LuaDispos, {});
    EXPECT_FALSE(net->HasLuaRevEventFun());
    Queue(1, {});
    Step();
    EXPECT_TRUE(frames.empty());
    net->SetLuaRevEventFun([&](int id, const std::shared_ptr<ByteBuffer>&) { frames.push_back({id, {}}); });
    Queue(2, {});
    Step();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].id, 2);
    net->OnDestroy();
    LuaManager::SetInstance(nullptr);
}

TEST_F(NetManagerTest, FlushErrorSendMsgNeedsAConnector) {
    try {
        net->FlushErrorSendMsg();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Net:FlushErrorSendMsg,But Socket Client Is nil,Bug~~~");
    }
    auto c = Connector();
    net->SetCurretnConnect(c);
    net->FlushErrorSendMsg();
    EXPECT_EQ(c->PendingSendBytes(), 0u) << "an empty resend buffer sends nothing";
}

TEST_F(NetManagerTest, KeptFramesGoOutAheadOfLaterOnesAfterReconnecting) {
    LoopbackServer server;
    // Without a connector the frame goes to the resend buffer already encoded: id 1 as 1, 0, then
    // length 1 as 1, 0, then the payload byte 0xA.
    net->SendMessage(1, *Payload({0xA}));
    net->SendMessage(2, *Payload({0xB}));
    EXPECT_EQ(net->TempMsgContainer().Bytes(), (Bytes{1, 0, 1, 0, 0xA, 2, 0, 1, 0, 0xB}));
    std::shared_ptr<SocketClient> c;
    auto peer = ConnectTo(server, c);
    // The flush comes first so that the kept ten bytes stand ahead of frame 3 in the same stream.
    net->FlushErrorSendMsg();
    net->SendMessage(3, *Payload({0xC}));
    Step();
    EXPECT_EQ(peer->Read(15), (Bytes{1, 0, 1, 0, 0xA, 2, 0, 1, 0, 0xB, 3, 0, 1, 0, 0xC}));
    EXPECT_EQ(net->TempMsgContainer().Position(), 0u);
}

TEST_F(NetManagerTest, SendMessageClosesTheBufferAndRefusesOversizedPayloads) {
    auto ok = Payload({1});
    net->SendMessage(1, *ok);
    EXPECT_TRUE(ok->IsClosed());
    const size_t kept = net->TempMsgContainer().Position();

    // One byte more than a two-byte length can express. The unchanged position shows that no part
    // of the refused frame was written, not even its header.
    auto big = Payload(Bytes(65536, 0));
    EXPECT_THROW(net->SendMessage(2, *big), std::length_error) << "kept for resending";
    EXPECT_TRUE(big->IsClosed());
    EXPECT_EQ(net->TempMsgContainer().Position(), kept);

    auto c = Connector();
    net->SetCurretnConnect(c);
    auto big2 = Payload(Bytes(70000, 0));
    EXPECT_THROW(net->SendMessage(3, *big2), std::length_error) << "through a connector";
    EXPECT_TRUE(big2->IsClosed());
    EXPECT_EQ(c->PendingSendBytes(), 0u);
    auto exact = Payload(Bytes(65535, 0));
    net->SendMessage(4, *exact);
    // The largest payload, 65535 bytes, plus the four-byte header.
    EXPECT_EQ(c->PendingSendBytes(), 65539u);
}

TEST_F(NetManagerTest, DisConnectClosesAndForgetsTheCurrentConnector) {
    LoopbackServer server;
    std::shared_ptr<SocketClient> c;
    auto peer = ConnectTo(server, c);
    net->DisConnect();
    EXPECT_EQ(net->GetCurrentConnecter(), nullptr);
    EXPECT_FALSE(c->IsConnect());
    EXPECT_TRUE(peer->WaitClosed());
    // Keeps frames running for 50 ms so that a wrongly raised event would have time to arrive.
    PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(Count(Protocal::OnDisconnect), 0u) << "a close is no loss";
    net->DisConnect();  // nothing current: nothing happens
}

// The script-side habit that deadlocked: disconnecting from inside the
// receive function while the I/O thread keeps cutting frames.
TEST_F(NetManagerTest, DisConnectFromTheReceiveFunctionWhileTheServerFloods) {
    LoopbackServer server;
    server.StartFlood(Frame(7, Bytes(32, 7)));
    std::atomic<int> received{0};
    net->SetLuaRevEventFun([&](int, const std::shared_ptr<ByteBuffer>&) {
        ++received;
        // Runs inside the update that delivers the frame. Further frames in that update call it
        // again with nothing current, which does nothing.
        net->DisConnect();
    });
    for (int round = 0; round < 1000; ++round) {
        auto c = Connector(false);
        net->SetCurretnConnect(c);
        c->ConnectServer("127.0.0.1", server.PortText());
        // The receive function runs during the updates made by PumpUntil, so no call can slip in
        // between connecting and this reading.
        const int before = received.load();
        ASSERT_TRUE(PumpUntil([&] { return received.load() > before; })) << "round " << round;
        EXPECT_EQ(net->GetCurrentConnecter(), nullptr);
    }
}

}  // namespace
}  // namespace nettest
