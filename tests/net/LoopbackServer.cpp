/*
 * Runs a real TCP server on the loopback address for network tests, using blocking socket calls
 * bounded by poll. A test either accepts a Peer and drives it by hand, or lets Serve accept
 * connections on a background thread and give each its own serving thread. Those threads watch
 * m_stop, and the destructor relies on that flag and on Abort to end them before the sockets go
 * away. The io_context only backs the sockets; nothing here runs it.
 */
#include "net/LoopbackServer.h"

#include <poll.h>

#include <asio/connect.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>

namespace nettest {

using asio::ip::tcp;

namespace {

// A time-out (0) and a poll error (-1) both give false. A hang-up also makes poll return, so true
// means a read will not block, not that data is there.
bool PollFor(int fd, short events, std::chrono::milliseconds limit) {
    pollfd p{fd, events, 0};
    return ::poll(&p, 1, static_cast<int>(limit.count())) > 0;
}

}  // namespace

Peer::~Peer() {
    Close();
}

bool Peer::WaitReadable(std::chrono::milliseconds limit) {
    // The open check comes first because a closed socket has no usable descriptor to poll.
    return m_socket.is_open() && PollFor(m_socket.native_handle(), POLLIN, limit);
}

void Peer::Send(const Bytes& bytes) {
    asio::write(m_socket, asio::buffer(bytes));
}

Bytes Peer::Read(size_t n, std::chrono::milliseconds limit) {
    Bytes out;
    // The deadline is fixed once, so data that trickles in cannot keep extending the wait.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    uint8_t chunk[65536];
    while (out.size() < n) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Stopping at zero also keeps a negative value away from poll, which would wait without
        // limit.
        if (left.count() <= 0 || !WaitReadable(left)) break;
        std::error_code ec;
        // Asking for no more than is still missing leaves later bytes in the socket for the next
        // Read.
        const size_t got =
            m_socket.read_some(asio::buffer(chunk, std::min(sizeof chunk, n - out.size())), ec);
        if (ec || got == 0) break;
        out.insert(out.end(), chunk, chunk + got);
    }
    return out;
}

Bytes Peer::ReadSome(std::chrono::milliseconds limit, bool* closed) {
    if (closed) *closed = false;
    if (!WaitReadable(limit)) return {};
    uint8_t chunk[65536];
    std::error_code ec;
    const size_t got = m_socket.read_some(asio::buffer(chunk), ec);
    // Asio reports an orderly close as an error code, so a close and a failed connection both end
    // up here.
    if (ec || got == 0) {
        if (closed) *closed = true;
        return {};
    }
    return Bytes(chunk, chunk + got);
}

// Data that still arrives is read and dropped, since the end of the stream shows up only after it.
// A reset counts as closed too.
bool Peer::WaitClosed(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    uint8_t chunk[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !WaitReadable(left)) return false;
        std::error_code ec;
        const size_t got = m_socket.read_some(asio::buffer(chunk), ec);
        if (ec || got == 0) return true;
    }
}

void Peer::Close() {
    std::error_code ec;
    m_socket.close(ec);
}

void Peer::Reset() {
    std::error_code ec;
    // Lingering with a zero time-out makes the close drop unsent data and send a reset; it must be
    // set before closing.
    m_socket.set_option(asio::socket_base::linger(true, 0), ec);
    m_socket.close(ec);
}

void Peer::ShrinkReceiveBuffer() {
    m_socket.set_option(asio::socket_base::receive_buffer_size(1024));
}

// Shuts down but does not close, so the descriptor stays valid for the thread that may be blocked
// on it, which then wakes up.
void Peer::Abort() {
    std::error_code ec;
    m_socket.shutdown(tcp::socket::shutdown_both, ec);
}

LoopbackServer::LoopbackServer(int backlog) : m_acceptor(m_context) {
    // Port 0 lets the system pick a free port; the real number is known only after bind, hence the
    // query at the end.
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    m_acceptor.open(endpoint.protocol());
    m_acceptor.set_option(tcp::acceptor::reuse_address(true));
    m_acceptor.bind(endpoint);
    m_acceptor.listen(backlog);
    m_port = m_acceptor.local_endpoint().port();
}

// The order matters. Joining the accepting thread first guarantees that no more peers or threads
// are added; then the peers are aborted so blocked reads and writes return, and only then can
// their threads be joined.
LoopbackServer::~LoopbackServer() {
    m_stop = true;
    if (m_echo.joinable()) m_echo.join();
    {
        std::lock_guard<std::mutex> lock(m_peersLock);
        for (auto& peer : m_echoPeers) peer->Abort();
    }
    for (auto& t : m_echoThreads) t.join();
    std::error_code ec;
    m_acceptor.close(ec);
}

std::shared_ptr<Peer> LoopbackServer::Accept(std::chrono::milliseconds limit) {
    // Waiting first gives the call its time limit, since accept alone would block until a client
    // came.
    if (!PollFor(m_acceptor.native_handle(), POLLIN, limit)) return nullptr;
    tcp::socket socket(m_context);
    std::error_code ec;
    m_acceptor.accept(socket, ec);
    if (ec) return nullptr;
    return std::make_shared<Peer>(std::move(socket));
}

// Use it once per server: assigning to a std::thread that is still joinable ends the program.
void LoopbackServer::Serve(std::function<void(const std::shared_ptr<Peer>&)> serve) {
    m_echo = std::thread([this, serve] {
        while (!m_stop) {
            // The short limit lets the loop notice m_stop soon after it is set.
            auto peer = Accept(20ms);
            if (!peer) continue;
            std::lock_guard<std::mutex> lock(m_peersLock);
            // The list shares ownership with the serving thread, so the destructor can still abort
            // the peer.
            m_echoPeers.push_back(peer);
            m_echoThreads.emplace_back([peer, serve] { serve(peer); });
        }
    });
}

void LoopbackServer::StartEcho() {
    Serve([this](const std::shared_ptr<Peer>& peer) {
        while (!m_stop) {
            bool closed = false;
            Bytes got = peer->ReadSome(50ms, &closed);
            if (closed) return;
            // Empty but not closed means the wait timed out; looping checks m_stop again.
            if (got.empty()) continue;
            try {
                peer->Send(got);
            } catch (const std::exception&) {
                return;
            }
        }
    });
}

void LoopbackServer::StartFlood(Bytes frame) {
    Bytes block;
    // Sending 64 frames per write fills the client's buffers quickly. Once they are full, Send
    // blocks until the client reads or the peer is aborted.
    for (int i = 0; i < 64; ++i) block.insert(block.end(), frame.begin(), frame.end());
    Serve([this, block](const std::shared_ptr<Peer>& peer) {
        while (!m_stop) {
            try {
                peer->Send(block);
            } catch (const std::exception&) {
                return;
            }
        }
    });
}

void LoopbackServer::FillQueue() {
    m_filler = std::make_unique<tcp::socket>(m_context);
    // The system completes this connection without an Accept, so it occupies a place in the queue.
    m_filler->connect(m_acceptor.local_endpoint());
}

void LoopbackServer::FreeQueue() {
    // Accepting the filler makes room; its socket is dropped at once.
    auto peer = Accept(1s);
    m_filler.reset();
}

// Builds the header by hand, without AppendFrame, so it can check the client's output. Id 301 with
// five bytes starts 2D 01 05 00. The payload may hold at most 65535 bytes, as the length is cut to
// 16 bits.
Bytes Frame(uint16_t id, const Bytes& payload) {
    Bytes out{static_cast<uint8_t>(id & 0xFF), static_cast<uint8_t>(id >> 8),
              static_cast<uint8_t>(payload.size() & 0xFF), static_cast<uint8_t>(payload.size() >> 8)};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

}  // namespace nettest
