/*
 * Runs the socket connector against loopback connections and checks connecting, frame cutting,
 * buffered writing and what is kept after a loss. Frames travel as a two-byte id, a two-byte
 * length and the payload, low byte first; outgoing ones collect in a write buffer until a flush,
 * and incoming ones are cut from the stream and queued for the main thread. When a connection is
 * lost, frames that were not fully sent move to the manager's resend buffer. Results show up in
 * the fixture's vectors once host frames have been pumped, so the tests wait through PumpUntil,
 * sometimes with a condition that never holds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "net/NetConnecterFactory.h"
#include "net/NetFixture.h"
#include "net/SocketEventDispatch.h"

namespace nettest {
namespace {

using FrameWork::Net::NetConnecterFactory;
using FrameWork::Net::NetConnecterType;

Bytes Concat(const std::vector<Bytes>& parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A port on 127.0.0.1 that refuses connections.
std::string RefusedPort() {
    asio::io_context context;
    asio::ip::tcp::acceptor acceptor(context,
                                     asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    // Port 0 lets the system choose a free port; it is read before the close because a closed
    // acceptor has no local endpoint.
    const auto port = acceptor.local_endpoint().port();
    acceptor.close();
    return std::to_string(port);
}

class SocketClientTest : public NetFixture {
protected:
    // The resolver belongs to the class rather than to a connector, and a test's resolver may
    // capture locals by reference, so it must not outlive the test.
    ~SocketClientTest() override { SocketClient::SetResolver(nullptr); }
};

TEST_F(SocketClientTest, ConnectReportsOnConnectWithTheFixedText) {
    LoopbackServer server;
    std::shared_ptr<SocketClient> c;
    auto peer = ConnectTo(server, c);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].socket, c->GUIID());
    EXPECT_EQ(events[0].text, "Socket ID\xEF\xBC\x9A" + std::to_string(c->GUIID()) + " connectd");
    EXPECT_TRUE(c->IsConnect());
}

TEST_F(SocketClientTest, ConnectFailuresReportTheirTexts) {
    struct Case {
        const char* name;
        std::string host;
        std::string port;
    };
    const std::vector<Case> cases = {
        {"port not a number", "127.0.0.1", "abc"},
        {"port out of range", "127.0.0.1", "70000"},
        {"refused", "127.0.0.1", RefusedPort()},
        {"unknown name", "no-such-host.invalid", "80"},
    };
    for (const auto& k : cases) {
        events.clear();
        auto c = Connector();
        c->ConnectServer(k.host, k.port);
        ASSERT_TRUE(PumpUntil([&] { return !events.empty(); })) << k.name;
        // Waits on after the first event to catch a second report of the same failure.
        PumpUntil([] { return false; }, std::chrono::milliseconds(50));
        ASSERT_EQ(events.size(), 1u) << k.name;
        EXPECT_EQ(events[0].kind, Protocal::OnConnectFailed) << k.name;
        EXPECT_EQ(events[0].text, "MSG_CONNECTFAILED") << k.name;
        EXPECT_FALSE(c->IsConnect()) << k.name;
    }
}

TEST_F(SocketClientTest, AHostWithoutAddressesFailsWithoutConnecting) {
    LoopbackServer server;
    std::vector<std::string> looked;
    SocketClient::SetResolver([&](const std::string& host) {
        looked.push_back(host);
        return std::vector<asio::ip::address>{};
    });
    auto c = Connector();
    c->ConnectServer("game.example", server.PortText());
    ASSERT_TRUE(PumpUntil([&] { return !events.empty(); }));
    EXPECT_EQ(looked, std::vector<std::string>{"game.example"});
    EXPECT_EQ(events[0].kind, Protocal::OnConnectFailed);
    EXPECT_EQ(events[0].text, "MSG_CONNECT_FAILED_HOST");
    EXPECT_EQ(server.Accept(std::chrono::milliseconds(200)), nullptr) << "no connect was started";
    EXPECT_TRUE(timers->TimerList().empty()) << "no time-out was started";
    // Passes the five-second limit, where a forgotten time-out would add a second event.
    RunGameTime(6);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(SocketClientTest, APendingConnectTimesOutOnceInGameTimeAndMayStillSucceed) {
    LoopbackServer pending(0);
    // With the queue full, the new connect gets neither an answer nor a refusal and stays pending.
    pending.FillQueue();
    auto c = Connector();
    c->ConnectServer("127.0.0.1", pending.PortText());
    RunGameTime(4.9);
    EXPECT_TRUE(events.empty()) << "not before 5 seconds of game time";
    // Takes the total from 4.9 to 5.2 seconds, past the limit of 5.
    RunGameTime(0.3);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Protocal::OnConnectFailed);
    EXPECT_EQ(events[0].text, "MSG_CONNECTFAILED");
    RunGameTime(10);
    EXPECT_EQ(events.size(), 1u) << "the time-out fires once";
    EXPECT_TRUE(timers->TimerList().empty());
    pending.FreeQueue();
    // TCP repeats an unanswered handshake with growing pauses, so the connection may take seconds
    // to arrive after the queue is freed.
    auto peer = pending.Accept(std::chrono::milliseconds(8000));
    ASSERT_TRUE(peer) << "the attempt itself went on";
    ASSERT_TRUE(PumpUntil([&] { return Saw(Protocal::OnConnect); }));
    EXPECT_EQ(Count(Protocal::OnConnectFailed), 1u);
    EXPECT_TRUE(c->IsConnect());
}

TEST_F(SocketClientTest, TheTimeOutOfAConnectThatSucceededReportsNothing) {
    LoopbackServer server;
    std::shared_ptr<SocketClient> c;
    auto peer = ConnectTo(server, c);
    RunGameTime(6);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_TRUE(timers->TimerList().empty());
}

TEST_F(SocketClientTest, TheResolverDecidesTheAddressConnectedTo) {
    LoopbackServer server;
    SocketClient::SetResolver([](const std::string&) {
        return std::vector<asio::ip::address>{asio::ip::make_address("127.0.0.1"),
                                              asio::ip::make_address("::1")};
    });
    auto c = Connector();
    // The host name is reserved and has no real address, so a connection at the server proves that
    // the resolver's answer was used.
    c->ConnectServer("game.example", server.PortText());
    EXPECT_TRUE(server.Accept());
    EXPECT_TRUE(PumpUntil([&] { return Saw(Protocal::OnConnect); }));
}

TEST_F(SocketClientTest, ServerFramesArriveWholeAndInOrderHoweverTheyAreSplit) {
    const Bytes big(65535, 0xA5);
    // Offsets in the stream: the first frame takes bytes 0 to 6, the empty one 7 to 10, the big
    // header 11 to 14 and its payload 15 to 65549, and the last frame 65550 to 65554. The size is
    // 65555, so the split at size - 6 falls just before the big payload's last byte.
    const Bytes stream = Concat({Frame(0x1234, {1, 2, 3}), Frame(9, {}), Frame(0xFFFF, big), Frame(2, {7})});
    // Splits inside the first header, the first payload, the empty frame,
    // the big frame's header and its last byte, and none at all.
    const std::vector<size_t> splits = {0,  1,  2,  3,  4,  5,  7,     8,
                                        10, 11, 12, 13, 14, 15, 65000, stream.size() - 6};
    for (size_t split : splits) {
        LoopbackServer server;
        std::shared_ptr<SocketClient> c;
        auto peer = ConnectTo(server, c);
        frames.clear();
        peer->Send(Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(split)));
        // Gives the connector a chance to read the first part alone, so that the cut falls between
        // two reads.
        PumpUntil([] { return false; }, std::chrono::milliseconds(5));
        peer->Send(Bytes(stream.begin() + static_cast<std::ptrdiff_t>(split), stream.end()));
        ASSERT_TRUE(PumpUntil([&] { return frames.size() >= 4; })) << "split at " << split;
        ASSERT_EQ(frames.size(), 4u);
        EXPECT_EQ(frames[0].id, 0x1234);
        EXPECT_EQ(frames[0].payload, (Bytes{1, 2, 3}));
        EXPECT_EQ(frames[1].id, 9);
        EXPECT_TRUE(frames[1].payload.empty());
        EXPECT_EQ(frames[2].id, 0xFFFF);
        EXPECT_EQ(frames[2].payload, big);
        EXPECT_EQ(frames[3].id, 2);
        EXPECT_EQ(c->PendingReceiveBytes(), 0u);
        // The next round's ConnectTo looks for OnConnect in events, so the old one has to be
        // cleared.
        net->DisConnect();
        events.clear();
    }
}

TEST_F(SocketClientTest, PeerClosingMidFrameDisconnectsAndDropsThePartialFrame) {
    LoopbackServer server;
    std::shared_ptr<SocketClient> c;
    auto peer = ConnectTo(server, c);
    peer->Send(Concat({Frame(1, {1}), {5, 0, 10, 0, 1, 2}}));  // a whole frame, then 6 of 14 bytes
    ASSERT_TRUE(PumpUntil([&] { return frames.size() == 1; }));
    peer->Close();
    ASSERT_TRUE(PumpUntil([&] { return Saw(Protocal::OnDisconnect); }));
    EXPECT_EQ(First(Protocal::OnDisconnect)->text, "bytesRead < 1");
    EXPECT_FALSE(c->IsConnect());
    PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_EQ(Count(Protocal::OnDisconnect), 1u);
}

TEST_F(SocketClientTest, AResetByThePeerReportsTheReadFailure) {
    LoopbackServer server;
    std::shared_ptr<SocketClient> c;
    auto peer = ConnectTo(server, c);
    peer->Reset();
    ASSERT_TRUE(PumpUntil([&] { return Saw(Protocal::OnDisconnect); }));
    const std::string text = First(Protocal::OnDisconnect)->text;
    // The text comes from the failed read and can differ between systems, so it is only checked to
    // be neither empty nor the text of a flush without a connection.
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text, "Socket not connect");
    EXPECT_FALSE(c->IsConnect());
}

TEST_F(SocketClientTest, ALargePayloadLeavesAsOneFrameInOneWrite) {
    LoopbackServer server;
    std::shared_ptr<SocketClient> c;
    auto peer = ConnectTo(server, c);
    const Bytes payload(10000, 0x3C);
    auto buffer = Payload(payload);
    // The frame does not fit the write buffer, so SendMsg flushes first; with nothing pending that
    // writes nothing, and the frame is then kept whole as 4 + 10000 bytes.
    c->SendMsg(7, *buffer);
    EXPECT_EQ(c->WriteCount(), 0u) << "the early flush found nothing to write";
    EXPECT_EQ(c->PendingSendBytes(), 10004u);
    c->Flush();
    EXPECT_EQ(c->WriteCount(), 1u);
    const Bytes got = peer->Read(10004);
    EXPECT_EQ(got, Frame(7, payload));
}

TEST_F(SocketClientTest, FramesSentWithinOneFrameLeaveInOneWrite) {
    LoopbackServer server;
    std::shared_ptr<SocketClient> c;
    auto peer = ConnectTo(server, c);
    const uint64_t before = c->WriteCount();
    for (uint16_t id : {1, 2, 3}) net->SendMessage(id, *Payload({static_cast<uint8_t>(id)}));
    // One update flushes the current connector once, so the three five-byte frames share a write.
    Step();
    EXPECT_EQ(c->WriteCount(), before + 1);
    EXPECT_EQ(peer->Read(15), Concat({Frame(1, {1}), Frame(2, {2}), Frame(3, {3})}));
    Step();
    EXPECT_EQ(c->WriteCount(), before + 1) << "an empty flush writes nothing";
}

TEST_F(SocketClientTest, AFullWriteBufferFlushesBeforeTheNextFrame) {
    LoopbackServer server;
    std::shared_ptr<SocketClient> c;
    auto peer = ConnectTo(server, c);
    const Bytes chunk(3000, 1);
    for (int i = 0; i < 3; ++i)
        c->SendMsg(static_cast<uint16_t>(i), *Payload(chunk));  // 2 x 3004 fit, the third does not
    // The one write carries frames 0 and 1, 6008 bytes; frame 2 would have brought the total to
    // 9012 and waits alone.
    EXPECT_EQ(c->WriteCount(), 1u);
    EXPECT_EQ(c->PendingSendBytes(), 3004u);
    c->Flush();
    const Bytes got = peer->Read(3 * 3004);
    EXPECT_EQ(got, Concat({Frame(0, chunk), Frame(1, chunk), Frame(2, chunk)}));
}

TEST_F(SocketClientTest, BlocksFlushedWhileAWriteIsOutstandingLeaveWholeAndInOrder) {
    LoopbackServer server;
    std::shared_ptr<SocketClient> c;
    auto peer = ConnectTo(server, c);
    std::vector<Bytes> sent;
    for (int i = 0; i < 300; ++i) {
        // The fill value changes from block to block, so a swapped or mixed block would break the
        // comparison.
        Bytes frame = Frame(static_cast<uint16_t>(i), Bytes(8000, static_cast<uint8_t>(i * 7)));
        sent.push_back(frame);
        // This overload takes bytes that are already framed and adds no header.
        c->SendMsg(frame.data(), static_cast<int32_t>(frame.size()));
        c->Flush();  // far faster than the socket takes them: most wait their turn
    }
    const Bytes all = Concat(sent);
    EXPECT_EQ(peer->Read(all.size(), std::chrono::seconds(20)), all);
    // Blocks waiting for their turn are not merged: 300 flushes stay 300 writes.
    EXPECT_EQ(c->WriteCount(), 300u);
    EXPECT_TRUE(c->IsConnect());
}

TEST_F(SocketClientTest, FlushWhileNotConnectedHandsTheBytesOverOnce) {
    auto c = Connector();
    c->Flush();
    Step();
    EXPECT_TRUE(events.empty()) << "nothing appended, nothing raised";
    c->SendMsg(5, *Payload({1, 2}));
    // The first flush raises the event and moves the frame to the resend buffer; the second finds
    // nothing left. Two events of one kind in the same dispatch would be merged anyway, so the
    // buffer's content is the stronger check.
    c->Flush();
    c->Flush();
    Step();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Protocal::OnDisconnect);
    EXPECT_EQ(events[0].text, "Socket not connect");
    EXPECT_EQ(net->TempMsgContainer().Bytes(), Frame(5, {1, 2}));
    EXPECT_EQ(c->PendingSendBytes(), 0u);
    c->Close();
    c->Dispose();
    EXPECT_EQ(net->TempMsgContainer().Bytes(), Frame(5, {1, 2})) << "closing hands nothing over twice";
}

TEST_F(SocketClientTest, ALostConnectionKeepsItsUnsentFramesExactlyOnce) {
    LoopbackServer server;
    std::shared_ptr<SocketClient> c;
    auto peer = ConnectTo(server, c);
    net->SetCurretnConnect(nullptr);  // so no update flushes what follows
    c->SendMsg(1, *Payload({1}));
    c->SendMsg(2, *Payload({2}));
    peer->Close();
    ASSERT_TRUE(PumpUntil([&] { return Saw(Protocal::OnDisconnect); }));
    // The update did not flush (not connected); the loss handed both over.
    EXPECT_EQ(net->TempMsgContainer().Bytes(), Concat({Frame(1, {1}), Frame(2, {2})}));
    // Frames 1 and 2 were already moved by the loss, so a repeat would show as duplicates in the
    // final comparison.
    c->SendMsg(3, *Payload({3}));
    c->Flush();  // "Socket not connect": only the new frame goes over
    c->Close();
    c->Dispose();
    EXPECT_EQ(net->TempMsgContainer().Bytes(), Concat({Frame(1, {1}), Frame(2, {2}), Frame(3, {3})}));
}

TEST_F(SocketClientTest, AFailedWriteKeepsEveryFrameThePeerDidNotGetWhole) {
    LoopbackServer server;
    std::shared_ptr<SocketClient> c;
    auto peer = ConnectTo(server, c);
    peer->ShrinkReceiveBuffer();
    // Far more than the socket buffers hold while the peer reads nothing.
    std::vector<Bytes> sent;
    // 600 blocks of 8004 bytes are 4802400 bytes, so some writes are still waiting when the reset
    // comes.
    for (int i = 0; i < 600; ++i) {
        Bytes frame = Frame(static_cast<uint16_t>(i), Bytes(8000, static_cast<uint8_t>(i)));
        sent.push_back(frame);
        c->SendMsg(frame.data(), static_cast<int32_t>(frame.size()));
        c->Flush();
    }
    PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    peer->Reset();
    ASSERT_TRUE(PumpUntil([&] { return Saw(Protocal::OnDisconnect); }));
    const Bytes kept = net->TempMsgContainer().Bytes();
    const Bytes all = Concat(sent);
    ASSERT_FALSE(kept.empty());
    ASSERT_LE(kept.size(), all.size());
    // What is kept is the tail of what was sent, cut at a frame boundary.
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), all.end() - static_cast<std::ptrdiff_t>(kept.size())));
    // A frame cut off partway is kept from its first byte, so the size is a multiple of 8004, the
    // 4-byte header plus 8000. A resend may thus repeat bytes the peer already had.
    EXPECT_EQ(kept.size() % 8004, 0u);
    EXPECT_EQ(Count(Protocal::OnDisconnect), 1u);
}

TEST_F(SocketClientTest, CloseWhileConnectingReportsNothingLater) {
    LoopbackServer pending(0);
    pending.FillQueue();
    auto c = Connector();
    c->ConnectServer("127.0.0.1", pending.PortText());
    Step();
    // The attempt is still pending here, so its completion comes after the close and must go
    // unreported.
    c->Close();
    pending.FreeQueue();
    PumpUntil([] { return false; }, std::chrono::milliseconds(1500));
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(c->IsConnect());
    auto late = pending.Accept(std::chrono::milliseconds(2000));
    // Whether the pending handshake still reaches the server depends on timing, so both outcomes
    // are accepted.
    if (late) {
        EXPECT_TRUE(late->WaitClosed()) << "a late connection of a closed connector is closed at once";
    }
}

TEST_F(SocketClientTest, ASecondConnectSupersedesTheFirstAttempt) {
    LoopbackServer pending(0);
    pending.FillQueue();
    LoopbackServer server;
    server.StartEcho();
    auto c = Connector();
    net->SetCurretnConnect(c);
    c->ConnectServer("127.0.0.1", pending.PortText());
    Step();
    c->ConnectServer("127.0.0.1", server.PortText());
    ASSERT_TRUE(PumpUntil([&] { return Saw(Protocal::OnConnect); }));
    RunGameTime(6);  // the first attempt's time-out is void
    // Lets the first attempt complete late, while the second connection is in use.
    pending.FreeQueue();
    net->SendMessage(4, *Payload({4, 4}));
    ASSERT_TRUE(PumpUntil([&] { return frames.size() == 1; }));
    EXPECT_EQ(frames[0].id, 4);
    PumpUntil([] { return false; }, std::chrono::milliseconds(1500));
    EXPECT_EQ(events.size(), 1u) << "the first attempt reports nothing";
    EXPECT_TRUE(c->IsConnect());
}

TEST_F(SocketClientTest, CloseOfANeverConnectedConnectorOnlyDropsItsListeners) {
    auto c = Connector();
    c->Close();
    EXPECT_FALSE(c->IsConnect());
    EXPECT_FALSE(std::static_pointer_cast<FrameWork::Net::SocketEventDispatch>(net->EventDispatch())
                     ->HasListener(c->GUIID(), 1));
    // Still usable: a new connect works and reports to new listeners.
    LoopbackServer server;
    // Close removed the listeners, so without a new one the connect would go unrecorded.
    Listen(*c, Protocal::OnConnect);
    c->ConnectServer("127.0.0.1", server.PortText());
    EXPECT_TRUE(server.Accept());
    EXPECT_TRUE(PumpUntil([&] { return Saw(Protocal::OnConnect); }));
}

TEST_F(SocketClientTest, ResetDropsAPartialFrameFromTheStream) {
    LoopbackServer server;
    std::shared_ptr<SocketClient> c;
    auto peer = ConnectTo(server, c);
    // Id 1 and length 5, but one payload byte of five. Without the reset, the next frame's bytes
    // 3, 0, 1, 0 would fill the gap and come out as frame 1 with payload 9, 3, 0, 1, 0.
    peer->Send({1, 0, 5, 0, 9});
    ASSERT_TRUE(PumpUntil([&] { return c->PendingReceiveBytes() == 5; }));
    c->Reset();
    EXPECT_EQ(c->PendingReceiveBytes(), 0u);
    peer->Send(Frame(3, {3}));
    ASSERT_TRUE(PumpUntil([&] { return frames.size() == 1; }));
    EXPECT_EQ(frames[0].id, 3);
}

TEST_F(SocketClientTest, DroppingConnectorsWhileTheServerFloodsIsSafe) {
    LoopbackServer server;
    server.StartFlood(Frame(1, Bytes(100, 1)));
    for (int round = 0; round < 30; ++round) {
        auto c = Connector(false);
        c->ConnectServer("127.0.0.1", server.PortText());
        PumpUntil([&] { return NetManager::QueuedFrameCount() > 0; }, std::chrono::milliseconds(2000));
        // Odd rounds dispose first; even rounds just let go of the pointer while reads may be
        // under way.
        if (round % 2) c->Dispose();
        c.reset();  // completions may still be running; they own what they use
        // Delivers what has been queued so far; without it the next round's wait would end at
        // once.
        net->OnUpdate();
    }
}

TEST_F(SocketClientTest, FactoryGivesIdsForEveryRequestAndNoneForUnknownTypes) {
    const int32_t before = NetConnecterFactory::LastId();
    auto a = NetConnecterFactory::GenerateNetConnecter(NetConnecterType::Tcp, net->EventDispatch());
    // The unknown type yields null but still uses up id before + 2, which is why b gets before +
    // 3.
    auto none =
        NetConnecterFactory::GenerateNetConnecter(static_cast<NetConnecterType>(2), net->EventDispatch());
    auto b = net->GenerateNetConnecter();
    EXPECT_EQ(std::static_pointer_cast<SocketClient>(a)->GUIID(), before + 1);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(b->GUIID(), before + 3);
}

TEST(NetConnecterFactoryDeathTest, TheFirstConnectorOfAFreshProcessHasIdOne) {
    // The threadsafe style runs this test in a new process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Ids come from a counter shared by the process, so other tests would already have raised it.
    // The child exits with 0 if a connector was made and has id 1; a null result exits with 1.
    EXPECT_EXIT(
        {
            auto c = NetConnecterFactory::GenerateNetConnecter(NetConnecterType::Tcp, nullptr);
            std::exit(c && std::static_pointer_cast<SocketClient>(c)->GUIID() == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace nettest
