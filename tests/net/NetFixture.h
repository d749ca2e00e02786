/*
 * Gives the network tests a running host with a network manager and a timer manager, and records
 * what reaches the main thread. Tests queue frames or talk to a loopback server, then run host
 * frames through Step or PumpUntil, which is when the receive function and the listeners fill the
 * shared vectors. Both managers are installed as global instances for the life of one fixture, so
 * setup and teardown have to stay in balance.
 */
#pragma once
#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/CommonCShaperCallFun.h"
#include "framework/TimerManager.h"
#include "net/ByteBuffer.h"
#include "net/LoopbackServer.h"
#include "net/NetManager.h"
#include "net/Protocal.h"
#include "net/SocketClient.h"
#include "support/HostDriver.h"

namespace nettest {

using FrameWork::ByteBuffer;
using FrameWork::NetManager;
using FrameWork::Net::Protocal;
using FrameWork::Net::SocketClient;

struct SeenEvent {
    int socket;
    Protocal kind;
    std::string text;
};

struct SeenFrame {
    int id;
    Bytes payload;
};

// A host with the network manager on "App", a receive function that keeps
// every frame and listeners that keep every socket event, in the order the
// main thread saw them.
class NetFixture : public ::testing::Test {
protected:
    NetFixture() : driver("net") {
        app = driver.Host().CreateObject("App");
        timers = app->AddComponent<FrameWork::TimerManager>();
        FrameWork::TimerManager::SetInstance(timers.get());
        net = app->AddComponent<NetManager>();
        NetManager::SetInstance(net.get());
        net->SetLuaRevEventFun([this](int id, const std::shared_ptr<ByteBuffer>& payload) {
            // The frame is stored before onFrame runs, so a hook already finds it in frames and
            // log.
            frames.push_back({id, payload->ReadBytes()});
            log.push_back("frame " + std::to_string(id));
            if (onFrame) onFrame(id);
        });
    }
    ~NetFixture() override {
        // The receive function goes before the last update, so that update finds no callback and
        // discards the frames. The queue is shared by the whole process, and leftovers would turn
        // up in the next test.
        net->DisConnect();
        net->SetLuaRevEventFun(nullptr);
        net->OnUpdate();  // drops whatever is still queued
        NetManager::SetInstance(nullptr);
        FrameWork::TimerManager::SetInstance(nullptr);
    }

    std::shared_ptr<SocketClient> Connector(bool listen = true) {
        auto c = net->GenerateNetConnecter();
        if (listen)
            for (Protocal kind : {Protocal::OnConnect, Protocal::OnDisconnect, Protocal::OnConnectFailed})
                Listen(*c, kind);
        return c;
    }
    void Listen(SocketClient& c, Protocal kind) {
        // The id is copied here because the callback receives just the text; any_cast throws
        // std::bad_any_cast if the value is anything but a std::string.
        const int socket = c.GUIID();
        c.AddSocketEventListener(
            static_cast<int>(kind),
            std::make_shared<FrameWork::CommonCShaperCallFun>([this, socket, kind](const std::any& v) {
                events.push_back({socket, kind, std::any_cast<std::string>(v)});
                log.push_back("event " + FrameWork::Net::ProtocalName(static_cast<int>(kind)));
            }));
    }

    // Runs `seconds` of game time in frames of `dt`.
    void RunGameTime(double seconds, double dt = 0.1) {
        // The tolerance absorbs rounding: ten additions of 0.1 give 0.9999999999999999, which
        // would otherwise add an eleventh step to RunGameTime(1).
        for (double t = 0; t < seconds - 1e-9; t += dt) Step(dt);
    }
    // One frame of the host with little game time, so that waiting for the
    // network does not run the connect time-out.
    void Step(double dt = 0.001) { driver.Host().Step(dt); }
    bool PumpUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // The condition is tested before the first frame, so one that already holds runs none. A
        // condition that stays false turns this into a fixed wait with frames running.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Step();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return true;
    }
    size_t Count(Protocal kind) const {
        size_t n = 0;
        for (const auto& e : events) n += e.kind == kind;
        return n;
    }
    bool Saw(Protocal kind) const { return Count(kind) > 0; }
    const SeenEvent* First(Protocal kind) const {
        // The pointer refers into events, so it dies when the vector grows or is cleared.
        for (const auto& e : events)
            if (e.kind == kind) return &e;
        return nullptr;
    }

    // A connector connected to `server`, with its server-side peer.
    std::shared_ptr<Peer> ConnectTo(LoopbackServer& server, std::shared_ptr<SocketClient>& c) {
        c = Connector();
        net->SetCurretnConnect(c);
        c->ConnectServer("127.0.0.1", server.PortText());
        auto peer = server.Accept();
        EXPECT_TRUE(peer) << "no connection arrived";
        // An OnConnect left in events from an earlier connection satisfies this at once, so clear
        // events before connecting again.
        EXPECT_TRUE(PumpUntil([&] { return Saw(Protocal::OnConnect); })) << "no OnConnect";
        return peer;
    }

    static std::shared_ptr<ByteBuffer> Payload(const Bytes& bytes) {
        auto b = std::make_shared<ByteBuffer>();
        b->WriteBytes(bytes);
        return b;
    }

    testsupport::HostDriver driver;
    host::ObjectPtr app;
    std::shared_ptr<FrameWork::TimerManager> timers;
    std::shared_ptr<NetManager> net;
    std::vector<SeenEvent> events;
    std::vector<SeenFrame> frames;
    // Keeps the order between frames and events, which the two separate vectors cannot show.
    std::vector<std::string> log;
    std::function<void(int)> onFrame;
};

}  // namespace nettest
