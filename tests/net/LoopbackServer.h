#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

namespace nettest {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

// One accepted connection of the loopback game server, driven with blocking
// calls from the test (or a server thread); every wait has a time limit.
class Peer {
public:
    explicit Peer(asio::ip::tcp::socket socket) : m_socket(std::move(socket)) {}
    ~Peer();

    void Send(const Bytes& bytes);
    // Exactly `n` bytes; fewer when the time ran out or the peer closed.
    Bytes Read(size_t n, std::chrono::milliseconds limit = 5s);
    // What one read gives once data is there (empty on time-out or close;
    // `closed` tells the two apart).
    Bytes ReadSome(std::chrono::milliseconds limit = 5s, bool* closed = nullptr);
    // Waits until the client closed its side.
    bool WaitClosed(std::chrono::milliseconds limit = 5s);
    void Close();
    // Closes with a reset instead of an orderly close.
    void Reset();
    // Stops reading, so the client's writes back up (a small receive buffer).
    void ShrinkReceiveBuffer();
    // Shuts the socket down from another thread, so a blocked read ends.
    void Abort();

private:
    bool WaitReadable(std::chrono::milliseconds limit);
    asio::ip::tcp::socket m_socket;
};

// A TCP listener on 127.0.0.1 with an ephemeral port.
class LoopbackServer {
public:
    explicit LoopbackServer(int backlog = 16);
    ~LoopbackServer();

    uint16_t Port() const { return m_port; }
    std::string PortText() const { return std::to_string(m_port); }

    // The next client connection; null when none arrived in time.
    std::shared_ptr<Peer> Accept(std::chrono::milliseconds limit = 5s);
    // Serves every connection from now on by sending back what it receives.
    void StartEcho();
    // Serves every connection from now on by writing `frame` to it over and
    // over until it closes.
    void StartFlood(Bytes frame);
    // Fills the accept queue (the listener must have backlog 0) so that
    // further connects stay pending until FreeQueue.
    void FillQueue();
    void FreeQueue();

private:
    asio::io_context m_context;
    asio::ip::tcp::acceptor m_acceptor;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    void Serve(std::function<void(const std::shared_ptr<Peer>&)> serve);
    std::thread m_echo;
    std::mutex m_peersLock;
    std::vector<std::shared_ptr<Peer>> m_echoPeers;
    std::vector<std::thread> m_echoThreads;
    std::unique_ptr<asio::ip::tcp::socket> m_filler;
};

// Frames as the game server writes them.
Bytes Frame(uint16_t id, const Bytes& payload);

}  // namespace nettest
