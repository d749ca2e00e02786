// The network hot paths, each against a reference measured in the same run:
//   - the frame cutter over an in-memory stream of mixed frame sizes, fed in
//     8192-byte reads, against memcpy of the same bytes in the same reads;
//   - one NetManager update handing 1,000 queued 64-byte frames to a trivial
//     Lua function, against 1,000 raw lua_pcall of that function, each with
//     a fresh 64-byte userdata of the payload (every frame must become an
//     object in the VM);
//   - round trips through a connector to a loopback echo server, against a
//     plain blocking-socket client on the same server.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <asio/connect.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>

#include "framework/BenchRatio.h"
#include "framework/TimerManager.h"
#include "net/ByteBuffer.h"
#include "net/FrameCutter.h"
#include "net/NetBindings.h"
#include "net/NetManager.h"
#include "net/SocketClient.h"
#include "net/WireFrame.h"
#include "platform/host/Host.h"
#include "platform/lua/State.h"

namespace {

using Bytes = std::vector<uint8_t>;
using asio::ip::tcp;

// The fixed seed gives the same stream in every run. Frames are added until the size reaches 4
// MiB, so the last one may carry it a little past that.
Bytes MixedStream() {
    std::mt19937 rng(7);
    Bytes out;
    while (out.size() < (4u << 20)) {
        const size_t kind = rng() % 10;
        // Six kinds in ten give 0 to 63 payload bytes, three give 64 to 1,087 and one gives 1,024
        // to 17,023. Small frames therefore arrive many to a read, while the largest must be put
        // together from at least three reads of 8,192 bytes. Empty payloads occur too.
        const size_t size = kind < 6 ? rng() % 64 : kind < 9 ? 64 + rng() % 1024 : 1024 + rng() % 16000;
        Bytes payload(size, static_cast<uint8_t>(rng()));
        FrameWork::Net::AppendFrame(out, static_cast<uint16_t>(rng()), payload.data(), payload.size());
    }
    return out;
}

// The stream is built on first use and then shared, so the cutter and memcpy work on identical
// bytes. Both benchmarks call this before their loop, which keeps the building out of the timing.
const Bytes& Stream() {
    static const Bytes stream = MixedStream();
    return stream;
}

void BM_FrameCutter(benchmark::State& state) {
    const Bytes& stream = Stream();
    for (auto _ : state) {
        // A new cutter for each pass means that no partial frame is carried over from the pass
        // before.
        FrameWork::Net::FrameCutter cutter;
        size_t payloadBytes = 0;
        for (size_t off = 0; off < stream.size(); off += 8192) {
            // The last read is cut to what is left: with 3,000 bytes remaining, n is 3,000 and not
            // 8,192.
            const size_t n = std::min<size_t>(8192, stream.size() - off);
            // The handler just adds up sizes, so the time is that of cutting and not of using the
            // payloads.
            cutter.OnReceive(stream.data() + off, n,
                             [&](uint16_t, const uint8_t*, size_t size) { payloadBytes += size; });
        }
        benchmark::DoNotOptimize(payloadBytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_FrameCutter);

void BM_MemcpySameReads(benchmark::State& state) {
    const Bytes& stream = Stream();
    // The target is allocated at full size up front, so the loop times copying alone.
    Bytes target(stream.size());
    for (auto _ : state) {
        for (size_t off = 0; off < stream.size(); off += 8192) {
            const size_t n = std::min<size_t>(8192, stream.size() - off);
            std::memcpy(target.data() + off, stream.data() + off, n);
        }
        benchmark::DoNotOptimize(target.data());
        // The compiler must assume here that the target's memory is read, so it cannot leave out
        // the copies.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_MemcpySameReads);

// The order in the constructor matters: the instance is set and the bindings are registered before
// the script that reaches for FrameWork.NetManager.Instance. Members are destroyed in reverse
// order, so the Lua state goes first, while the manager, its object and the host still exist.
struct ManagerBench {
    ManagerBench() {
        app = host.CreateObject("App");
        net = app->AddComponent<FrameWork::NetManager>();
        FrameWork::NetManager::SetInstance(net.get());
        FrameWork::RegisterNetBindings(lua);
        lua.DoString("count = 0 function OnRev(id, buffer) count = count + 1 end");
        lua.DoString("FrameWork.NetManager.Instance:SetLuaRevEventFun(OnRev)");
    }
    // The instance was set from a raw pointer, so it is cleared before the members are destroyed
    // and the pointer would dangle.
    ~ManagerBench() { FrameWork::NetManager::SetInstance(nullptr); }
    host::Host host;
    host::ObjectPtr app;
    std::shared_ptr<FrameWork::NetManager> net;
    luab::State lua;
};

void BM_NetManagerUpdate1000Frames(benchmark::State& state) {
    ManagerBench bench;
    const Bytes payload(64, 1);
    for (auto _ : state) {
        // Filling the queue is kept out of the timing. It is repeated for each iteration because
        // the update uses the frames up.
        state.PauseTiming();
        for (int i = 0; i < 1000; ++i)
            FrameWork::NetManager::RevSockectEven(i, std::make_shared<FrameWork::ByteBuffer>(payload));
        state.ResumeTiming();
        bench.net->OnUpdate();
    }
}
BENCHMARK(BM_NetManagerUpdate1000Frames)->Unit(benchmark::kMicrosecond);

void BM_RawPcall1000(benchmark::State& state) {
    // The same fixture supplies the same OnRev in the same kind of state, so both sides call an
    // identical function.
    ManagerBench bench;
    lua_State* L = bench.lua.L();
    lua_getglobal(L, "OnRev");
    const int fn = luaL_ref(L, LUA_REGISTRYINDEX);
    const Bytes payload(64, 1);
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
            lua_pushinteger(L, i);
            // Every frame must become an object of its own in the VM: a
            // fresh userdata holding the payload, collected like one.
            std::memcpy(lua_newuserdata(L, payload.size()), payload.data(), payload.size());
            // A failed call leaves its message on the stack, and popping it keeps the stack level.
            if (lua_pcall(L, 2, 0, 0) != 0) lua_pop(L, 1);
        }
    }
    luaL_unref(L, LUA_REGISTRYINDEX, fn);
}
BENCHMARK(BM_RawPcall1000)->Unit(benchmark::kMicrosecond);

// A loopback echo server on its own thread.
class EchoServer {
public:
    // Port 0 lets the system pick a free port, which is read back from the acceptor below for the
    // clients to use.
    EchoServer() : acceptor(context, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
        port = acceptor.local_endpoint().port();
        // The thread is started in the constructor body, when all members have been initialised.
        // It uses peers, which is declared after thread and would not exist yet if the thread
        // started in the initialiser list.
        thread = std::thread([this] {
            while (!stop) {
                tcp::socket s(context);
                std::error_code ec;
                acceptor.accept(s, ec);
                // stop is checked again after accept returns, because the connection that woke it
                // may be the one made by the destructor.
                if (ec || stop) return;
                // Without this, small echoes could be held back to be merged with later data,
                // which would distort the round-trip times.
                s.set_option(tcp::no_delay(true));
                // Each connection gets its own thread, which owns the socket through the moved
                // capture. The lambda is mutable because reading and writing change the socket.
                peers.emplace_back([sock = std::move(s)]() mutable {
                    uint8_t buf[65536];
                    for (;;) {
                        std::error_code e;
                        const size_t n = sock.read_some(asio::buffer(buf), e);
                        // The end of the stream is reported as an error too, so a peer thread
                        // finishes when its client closes.
                        if (e) return;
                        asio::write(sock, asio::buffer(buf, n), e);
                        if (e) return;
                    }
                });
            }
        });
    }
    // stop is set first, and then a throwaway connection wakes the blocking accept. The accepting
    // thread is joined before peers is walked, since it is the one that adds to it. Joining the
    // peers waits until each client has closed its connection.
    ~EchoServer() {
        stop = true;
        {
            tcp::socket poke(context);
            std::error_code ec;
            poke.connect(acceptor.local_endpoint(), ec);
        }
        thread.join();
        for (auto& p : peers) p.join();
    }
    asio::io_context context;
    tcp::acceptor acceptor;
    uint16_t port = 0;
    std::atomic<bool> stop{false};
    std::thread thread;
    std::vector<std::thread> peers;
};

EchoServer& Echo() {
    static EchoServer server;
    return server;
}

// One iteration sends a message and polls the manager until its echo has been counted, so it
// includes building the buffer, framing and dispatch as well as the socket traffic.
void BM_ConnectorRoundTrip(benchmark::State& state) {
    host::Host h;
    auto app = h.CreateObject("App");
    auto timers = app->AddComponent<FrameWork::TimerManager>();
    FrameWork::TimerManager::SetInstance(timers.get());
    auto net = app->AddComponent<FrameWork::NetManager>();
    FrameWork::NetManager::SetInstance(net.get());
    int received = 0;
    net->SetLuaRevEventFun([&](int, const std::shared_ptr<FrameWork::ByteBuffer>&) { ++received; });
    auto c = net->GenerateNetConnecter();
    net->SetCurretnConnect(c);
    // The connection may not be ready when this returns, so the host is stepped until IsConnect
    // holds. Connecting therefore stays outside the timing.
    c->ConnectServer("127.0.0.1", std::to_string(Echo().port));
    while (!c->IsConnect()) h.Step(0.0001);
    const Bytes payload(64, 2);
    for (auto _ : state) {
        FrameWork::ByteBuffer b;
        b.WriteBytes(payload);
        net->SendMessage(1, b);
        // Just one message is under way at a time: with received at 41, the loop polls until it
        // reaches 42 before the next send.
        const int want = received + 1;
        // Polled as a frame loop would, but without a frame's wait.
        while (received < want) {
            net->OnUpdate();
            std::this_thread::yield();
        }
    }
    state.SetItemsProcessed(state.iterations());
    // The connection is dropped while the manager and the host still exist, and the instances are
    // cleared before the host destroys the components they point to.
    net->DisConnect();
    FrameWork::NetManager::SetInstance(nullptr);
    FrameWork::TimerManager::SetInstance(nullptr);
}
BENCHMARK(BM_ConnectorRoundTrip)->Unit(benchmark::kMicrosecond);

// The calls here are synchronous, so the context is never run and no second thread is needed on
// the client side.
void BM_BlockingClientRoundTrip(benchmark::State& state) {
    asio::io_context context;
    tcp::socket s(context);
    s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), Echo().port));
    s.set_option(tcp::no_delay(true));
    const Bytes payload(64, 2);
    Bytes frame;
    FrameWork::Net::AppendFrame(frame, 1, payload.data(), payload.size());
    // asio::read returns once the whole buffer is full, so this must be exactly the size of the
    // echoed frame: a larger one would wait for ever.
    Bytes back(frame.size());
    for (auto _ : state) {
        asio::write(s, asio::buffer(frame));
        asio::read(s, asio::buffer(back));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BlockingClientRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.times;
    // Both names must match registered benchmarks, and the two must share a time unit for the
    // quotient to make sense. The pairs below do: each uses either the default or microseconds on
    // both sides.
    auto ratio = [&](const char* what, const char* a, const char* b, double aim) {
        benchsupport::ReportRatio(what, t[a] / t[b], aim);
    };
    ratio("frame cutter / memcpy", "BM_FrameCutter", "BM_MemcpySameReads", 5);
    ratio("NetManager update of 1000 frames / 1000 raw lua_pcall with a fresh userdata each",
          "BM_NetManagerUpdate1000Frames", "BM_RawPcall1000", 5);
    ratio("connector round trip / blocking client round trip", "BM_ConnectorRoundTrip",
          "BM_BlockingClientRoundTrip", 1.5);
    if (t.count("BM_NetManagerUpdate1000Frames"))
        std::printf("NetManager update of 1000 frames: %.1f us (aim: under 5x the raw calls)\n",
                    t["BM_NetManagerUpdate1000Frames"]);
    benchmark::Shutdown();
    Echo();  // joined at exit
    return 0;
}
