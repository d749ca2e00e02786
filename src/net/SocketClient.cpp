/*
 * Runs one TCP connection at a time on the shared I/O thread. ConnectServer starts a numbered
 * attempt, and its completion starts a chain of reads whose bytes are cut into frames and queued
 * on NetManager. SendMsg gathers frames in WriterMs, and Flush turns them into one asynchronous
 * write. When a connection is lost, what the peer did not get whole goes to the resend buffer
 * before the disconnect event is pushed. The state sits in Core under one mutex, and completions
 * check the attempt number before acting, since they can arrive after a close or reconnect.
 */
#include "net/SocketClient.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>

#include <asio/ip/tcp.hpp>
#include <asio/write.hpp>
#include <fmt/format.h>

#include "net/ByteBuffer.h"
#include "net/ConnectTimeOut.h"
#include "net/FrameCutter.h"
#include "net/NetManager.h"
#include "net/Protocal.h"
#include "net/SocketIoThread.h"
#include "net/WireFrame.h"

namespace FrameWork::Net {

namespace {

using asio::ip::tcp;

// Guards g_resolver, which is shared by every connector in the process.
std::mutex g_resolverLock;
SocketClient::Resolver g_resolver;

// Uses its own io_context and the blocking resolve call, so it occupies the calling thread and not
// the I/O thread. A failed look-up throws, which ConnectServer turns into a connect-failed event.
std::vector<asio::ip::address> SystemResolve(const std::string& host) {
    asio::io_context context;
    tcp::resolver resolver(context);
    std::vector<asio::ip::address> out;
    for (const auto& entry : resolver.resolve(host, "")) out.push_back(entry.endpoint().address());
    return out;
}

std::vector<asio::ip::address> Resolve(const std::string& host) {
    SocketClient::Resolver resolver;
    {
        std::lock_guard<std::mutex> lock(g_resolverLock);
        // Copied so that the look-up, which may take long, runs without the lock and SetResolver
        // is not held up.
        resolver = g_resolver;
    }
    return resolver ? resolver(host) : SystemResolve(host);
}

// The port as a decimal 32-bit integer (surrounding blanks and a sign
// allowed), then checked against the port range.
uint16_t ParsePort(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    // from_chars accepts a minus sign but no plus sign, so a plus is skipped by hand: " +8080 "
    // gives 8080.
    if (begin < end && text[begin] == '+') ++begin;
    int32_t value = 0;
    const char* first = text.data() + begin;
    const char* last = text.data() + end;
    const auto result = std::from_chars(first, last, value);
    // Requiring the parse to end at `last` refuses "80x". A number too big for 32 bits also ends
    // here, through result.ec.
    if (first == last || result.ec != std::errc() || result.ptr != last)
        throw std::invalid_argument(fmt::format("Failed to read port '{}': not a decimal number.", text));
    // "70000" and "-1" are readable numbers and fail here instead; port 0 passes.
    if (value < 0 || value > 65535)
        throw std::out_of_range(fmt::format("Failed to read port '{}': outside 0-65535.", text));
    return static_cast<uint16_t>(value);
}

void SetSocketTimeOuts(tcp::socket& socket) {
    timeval tv{};
    tv.tv_sec = SocketClient::SocketTimeOutMs / 1000;
    // The remainder is converted from milliseconds to microseconds: 1500 ms would become 1 s and
    // 500000 us.
    tv.tv_usec = (SocketClient::SocketTimeOutMs % 1000) * 1000;
    const int fd = socket.native_handle();
    // The second call is skipped when the first fails, so errno still belongs to the call that
    // failed.
    if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0)
        throw std::system_error(errno, std::generic_category(), "Failed to set the socket time-outs");
    // Turns off Nagle's delay, so a small block is not held back waiting for an acknowledgement.
    // Frames are already gathered in WriterMs before a write.
    socket.set_option(tcp::no_delay(true));
}

// One connect attempt and, when it succeeds, the connection it made. Its
// completions keep it alive; the connector's current attempt is the only
// one whose completions act.
struct Connection {
    Connection(asio::io_context& context, uint64_t number) : socket(context), attempt(number) {}

    // Uses the non-throwing close, so it can be called from completions and error paths, also on a
    // socket already closed. Closing cancels outstanding operations, but their completions still
    // run later and have to find out that they are stale.
    void CloseSocket() {
        connected = false;
        std::error_code ignored;
        socket.close(ignored);
    }

    tcp::socket socket;
    // Stamped at creation and compared with Core's counter to tell a current connection from an
    // abandoned one.
    const uint64_t attempt;
    bool connected = false;
    // One write at a time: later blocks wait in `queued` and start from the
    // completion, so blocks never interleave on the wire.
    bool writing = false;
    // The outstanding write reads straight from this vector, so it must not change until the
    // completion has run.
    std::vector<uint8_t> inFlight;
    std::deque<std::vector<uint8_t>> queued;
    // The connection was lost or dropped while a write was outstanding: when
    // the write ends, every frame it did not transfer completely, and the
    // queued blocks, go to the resend buffer.
    bool handOver = false;
    // The loss to report once that hand-over is done.
    std::optional<std::string> lostText;
};

}  // namespace

// The connection state, held by shared_ptr so that pending completions can keep it alive after the
// SocketClient is gone. The methods other than the constructor, HandOverUnsent's callees in
// NetManager and the three On...Done, OnRead, OnWritten and OnTimeOut entry points expect the
// caller to hold m_lockObject, which is not recursive.
struct SocketClient::Core : std::enable_shared_from_this<SocketClient::Core> {
    Core(int32_t socketId, std::shared_ptr<ISocketEventDispatch> events)
        : id(socketId), dispatcher(std::move(events)) {}

    // Everything below the lock is guarded by it.
    void OnSocketEvent(int32_t msgType, std::string msg);
    // Queues the event and runs no listener itself, so it can be called with the lock held.
    // Without a dispatcher the event is dropped.
    void Push(Protocal kind, std::string msg) {
        if (dispatcher) dispatcher->PushSocketEvent(id, static_cast<int32_t>(kind), std::move(msg));
    }
    bool ClientConnected() const { return client && client->connected && client->socket.is_open(); }
    // Hands the unsent bytes over and rewinds, as one step. Answers false
    // when a write is outstanding: the hand-over (and the event) then wait
    // for its outcome, so each byte is handed over exactly once and in order.
    bool HandOverUnsent(const std::string* lostText);
    void LoseConnection(const std::string& text);
    // Ends the current attempt without an event.
    void Abandon();
    void FlushLocked();
    void StartWrite(const std::shared_ptr<Connection>& conn, std::vector<uint8_t> block);
    void StartRead(const std::shared_ptr<Connection>& conn);
    bool IsCurrent(const std::shared_ptr<Connection>& conn) const {
        return client == conn && conn->attempt == attempt;
    }

    void OnConnectDone(const std::shared_ptr<Connection>& conn, const std::error_code& ec);
    void OnRead(const std::shared_ptr<Connection>& conn, const std::error_code& ec, size_t n);
    void OnWritten(const std::shared_ptr<Connection>& conn, const std::error_code& ec, size_t transferred);
    void OnTimeOut(uint64_t forAttempt);

    const int32_t id;
    const std::shared_ptr<ISocketEventDispatch> dispatcher;

    std::mutex m_lockObject;
    // Goes up by one in each Abandon, which makes completions and time-outs of earlier attempts
    // stale.
    uint64_t attempt = 0;
    std::shared_ptr<Connection> client;
    // Set once a successful connect has been reported; cleared by a loss, a failure or Abandon.
    bool m_IsConnect = false;
    // Whether this attempt's outcome has been reported, so that a time-out and a later connect
    // error do not both raise a failure event.
    bool m_GetConnectStateResp = false;
    bool disposed = false;
    // Target of the outstanding read; its contents must be used up before the next read starts.
    std::array<uint8_t, BufferSize> byteBuffer{};
    FrameCutter Reader;
    // Frames appended since the last flush and not yet given to a write.
    std::vector<uint8_t> WriterMs;
    uint64_t writesStarted = 0;
    // Main thread only (ConnectServer, Close, Dispose and the destructor).
    ConnectTimeOut timer;
};

bool SocketClient::Core::HandOverUnsent(const std::string* lostText) {
    if (client && client->writing) {
        // Joining the back of the queue keeps the order for OnWritten: the block in flight, the
        // queued blocks, then these newest bytes.
        if (!WriterMs.empty()) client->queued.push_back(std::move(WriterMs));
        WriterMs.clear();
        client->handOver = true;
        // The first reason wins; a second loss noticed before the write ends does not replace it.
        if (lostText && !client->lostText) client->lostText = *lostText;
        // Ends the outstanding write promptly.
        client->CloseSocket();
        return false;
    }
    if (!WriterMs.empty()) NetManager::KeepUnsent(WriterMs.data(), WriterMs.size());
    WriterMs.clear();
    return true;
}

void SocketClient::Core::OnSocketEvent(int32_t msgType, std::string msg) {
    if (!IsProtocal(msgType)) return;
    const auto kind = static_cast<Protocal>(msgType);
    // All three kinds mean the connection is gone, and listeners are told of each as OnDisconnect.
    if (kind == Protocal::OnDisconnect || kind == Protocal::OnRevError || kind == Protocal::OnSendError) {
        m_IsConnect = false;
        // On false the event is not lost: OnWritten pushes it after the bytes have been handed
        // over.
        if (!HandOverUnsent(&msg)) return;
        Push(Protocal::OnDisconnect, std::move(msg));
        return;
    }
    if (kind == Protocal::OnConnectFailed) m_IsConnect = false;
    Push(kind, std::move(msg));
}

void SocketClient::Core::LoseConnection(const std::string& text) {
    // The client pointer stays set, so the attempt is still current and OnWritten can report the
    // loss when a write is outstanding.
    if (client) client->CloseSocket();
    OnSocketEvent(static_cast<int32_t>(Protocal::OnDisconnect), text);
}

void SocketClient::Core::Abandon() {
    // A time-out started for attempt 3 does nothing once this has moved the counter to 4. WriterMs
    // is left alone here; callers decide beforehand whether its bytes are dropped or handed over.
    ++attempt;
    if (client) client->CloseSocket();
    client.reset();
    m_IsConnect = false;
}

void SocketClient::Core::StartRead(const std::shared_ptr<Connection>& conn) {
    // The completion holds both the Core, which owns the buffer, and the connection, so neither
    // can vanish while the read is pending.
    conn->socket.async_read_some(asio::buffer(byteBuffer),
                                 [self = shared_from_this(), conn](const std::error_code& ec, size_t n) {
                                     self->OnRead(conn, ec, n);
                                 });
}

// Expects the lock to be held and no other write outstanding on the connection. async_write
// completes once the whole block is sent or an error stops it, and reports the total transferred.
// If starting it throws, the bytes are back in WriterMs and the caller has to call LoseConnection
// to pass them on.
void SocketClient::Core::StartWrite(const std::shared_ptr<Connection>& conn, std::vector<uint8_t> block) {
    conn->inFlight = std::move(block);
    conn->writing = true;
    ++writesStarted;
    try {
        asio::async_write(conn->socket, asio::buffer(conn->inFlight),
                          [self = shared_from_this(), conn](const std::error_code& ec, size_t transferred) {
                              self->OnWritten(conn, ec, transferred);
                          });
    } catch (...) {
        // Nothing left: the block and those queued behind it go back ahead
        // of whatever was appended since, for the loss to hand over.
        conn->writing = false;
        std::vector<uint8_t> unsent = std::move(conn->inFlight);
        for (auto& queued : conn->queued) unsent.insert(unsent.end(), queued.begin(), queued.end());
        conn->queued.clear();
        conn->inFlight.clear();
        WriterMs.insert(WriterMs.begin(), unsent.begin(), unsent.end());
        throw;
    }
}

void SocketClient::Core::FlushLocked() {
    if (WriterMs.empty()) return;
    // Bytes flushed without a live connection go to the resend buffer through the disconnect
    // event's hand-over.
    if (!m_IsConnect || !ClientConnected()) {
        OnSocketEvent(static_cast<int32_t>(Protocal::OnDisconnect), "Socket not connect");
        return;
    }
    std::vector<uint8_t> block = std::move(WriterMs);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before new frames
    // are appended.
    WriterMs.clear();
    if (client->writing) {
        // OnWritten starts this block when the ones before it are done.
        client->queued.push_back(std::move(block));
        return;
    }
    try {
        StartWrite(client, std::move(block));
    } catch (const std::exception& e) {
        LoseConnection(e.what());
    }
}

void SocketClient::Core::OnConnectDone(const std::shared_ptr<Connection>& conn, const std::error_code& ec) {
    std::lock_guard<std::mutex> lock(m_lockObject);
    // The attempt was abandoned while connecting; even a successful connection is closed without
    // an event.
    if (!IsCurrent(conn)) {
        conn->CloseSocket();
        return;
    }
    if (!ec) {
        conn->connected = true;
        try {
            // Reading starts before the success is reported, so a connection that cannot read is
            // reported as a failed connect.
            StartRead(conn);
        } catch (const std::exception&) {
            conn->CloseSocket();
            OnSocketEvent(static_cast<int32_t>(Protocal::OnConnectFailed), MSG_CONNECTFAILED);
            m_GetConnectStateResp = true;
            return;
        }
        // A success is reported even after the time-out reported a failure.
        OnSocketEvent(static_cast<int32_t>(Protocal::OnConnect), fmt::format("Socket ID：{0} connectd", id));
        m_IsConnect = true;
        m_GetConnectStateResp = true;
        return;
    }
    conn->CloseSocket();
    // After a time-out the failure has been reported already, so this one stays silent.
    if (!m_GetConnectStateResp) {
        OnSocketEvent(static_cast<int32_t>(Protocal::OnConnectFailed), MSG_CONNECTFAILED);
        m_GetConnectStateResp = true;
    }
}

void SocketClient::Core::OnRead(const std::shared_ptr<Connection>& conn, const std::error_code& ec,
                                size_t n) {
    std::lock_guard<std::mutex> lock(m_lockObject);
    if (!IsCurrent(conn)) {
        // Closed, disposed or replaced since: nothing of it reaches the scripts.
        conn->CloseSocket();
        return;
    }
    // An orderly close by the peer shows up as eof; an empty read is treated the same way.
    if (ec == asio::error::eof || (!ec && n == 0)) {
        LoseConnection("bytesRead < 1");
        return;
    }
    if (ec) {
        LoseConnection(ec.message());
        return;
    }
    try {
        // One read may complete several frames or none; a partial one stays in Reader until later
        // bytes finish it. The frames are queued under the lock, in the order received.
        Reader.OnReceive(byteBuffer.data(), n, [](uint16_t msgId, const uint8_t* payload, size_t size) {
            NetManager::RevSockectEven(msgId, std::make_shared<ByteBuffer>(payload, size));
        });
        std::fill_n(byteBuffer.begin(), n, uint8_t{0});
        // Comes last because the new read writes into the same buffer. With one read at a time,
        // chunks cannot overtake each other.
        StartRead(conn);
    } catch (const std::exception& e) {
        LoseConnection(e.what());
    }
}

// Decides what becomes of a finished write. Success starts the next queued block. A failure on the
// live connection puts the unsent bytes back and reports the loss. A write marked handOver passes
// its remains to the resend buffer. A connection closed on purpose drops them.
void SocketClient::Core::OnWritten(const std::shared_ptr<Connection>& conn, const std::error_code& ec,
                                   size_t transferred) {
    std::lock_guard<std::mutex> lock(m_lockObject);
    conn->writing = false;
    const bool current = IsCurrent(conn);
    if (!ec && !conn->handOver) {
        conn->inFlight.clear();
        // A connection no longer current without handOver was closed deliberately, so its queued
        // blocks are dropped even though this write succeeded.
        if (!current || conn->queued.empty()) {
            conn->queued.clear();
            return;
        }
        std::vector<uint8_t> next = std::move(conn->queued.front());
        conn->queued.pop_front();
        try {
            StartWrite(conn, std::move(next));
        } catch (const std::exception& e) {
            // StartWrite has already moved the failed block and the rest of the queue into
            // WriterMs, so the loss hands over all of them.
            LoseConnection(e.what());
        }
        return;
    }
    if (!conn->handOver && !current) {
        // Dropped on purpose (closed while connected): its bytes go nowhere.
        conn->inFlight.clear();
        conn->queued.clear();
        return;
    }
    // The frames the peer did not receive whole, then the queued blocks.
    const size_t kept = WholeFramesWithin(conn->inFlight.data(), conn->inFlight.size(),
                                          ec ? transferred : conn->inFlight.size());
    // Starts at a frame boundary: with two 10-byte frames in flight and 15 bytes transferred, kept
    // is 10 and the second frame is kept for resending from its first byte. After a success, only
    // queued blocks are left to add.
    std::vector<uint8_t> unsent(conn->inFlight.begin() + static_cast<std::ptrdiff_t>(kept),
                                conn->inFlight.end());
    for (auto& block : conn->queued) unsent.insert(unsent.end(), block.begin(), block.end());
    conn->queued.clear();
    conn->inFlight.clear();
    if (!conn->handOver) {
        // A write failure on the live connection: its loss hands these over
        // ahead of whatever was appended since.
        WriterMs.insert(WriterMs.begin(), unsent.begin(), unsent.end());
        // `writing` is already false, so HandOverUnsent passes the bytes on at once and the event
        // follows directly.
        LoseConnection(ec.message());
        return;
    }
    conn->handOver = false;
    if (!unsent.empty()) NetManager::KeepUnsent(unsent.data(), unsent.size());
    std::optional<std::string> lostText = std::move(conn->lostText);
    conn->lostText.reset();
    conn->CloseSocket();
    // Pushed after KeepUnsent, so a listener that reconnects and resends finds the bytes in place.
    // Close and Dispose set no lostText, and a replaced attempt is not current; both end without
    // an event.
    if (current && lostText) Push(Protocal::OnDisconnect, std::move(*lostText));
}

void SocketClient::Core::OnTimeOut(uint64_t forAttempt) {
    std::lock_guard<std::mutex> lock(m_lockObject);
    if (forAttempt != attempt) return;
    if (!m_IsConnect && !m_GetConnectStateResp) {
        // The connect itself is not cancelled, so it may still succeed later and then be reported
        // as connected.
        OnSocketEvent(static_cast<int32_t>(Protocal::OnConnectFailed), MSG_CONNECTFAILED);
        m_GetConnectStateResp = true;
    }
}

SocketClient::SocketClient(int32_t id, std::shared_ptr<ISocketEventDispatch> dispatcher)
    : m_sockectID(id),
      m_eventDispath(dispatcher),
      m_core(std::make_shared<Core>(id, std::move(dispatcher))) {}

SocketClient::~SocketClient() {
    std::lock_guard<std::mutex> lock(m_core->m_lockObject);
    m_core->timer.Stop();
    // Completions may keep the Core alive after this; the raised attempt number makes them close
    // their socket or finish quietly.
    m_core->Abandon();
}

void SocketClient::SetResolver(Resolver resolver) {
    std::lock_guard<std::mutex> lock(g_resolverLock);
    // An empty function brings the system look-up back.
    g_resolver = std::move(resolver);
}

void SocketClient::ConnectServer(const std::string& host, const std::string& portString) {
    Core& core = *m_core;
    uint64_t attempt = 0;
    {
        std::lock_guard<std::mutex> lock(core.m_lockObject);
        core.timer.Stop();
        // Drops any earlier connection first, so calling this again replaces the connection
        // instead of adding one.
        core.Abandon();
        core.m_GetConnectStateResp = false;
        attempt = core.attempt;
    }
    // The look-up blocks; it runs outside the lock so that completions of
    // other connections on the I/O thread are not held up meanwhile. Only
    // the main thread starts attempts, so this one stays current.
    std::vector<asio::ip::address> addresses;
    uint16_t port = 0;
    // Errors are held until the lock is back, so a bad port, a failed look-up and a failed socket
    // call share the catch below and reach listeners as an event, not as an exception.
    std::exception_ptr failure;
    try {
        if (core.disposed) throw std::logic_error("Failed to connect: the connector is disposed.");
        port = ParsePort(portString);
        addresses = Resolve(host);
    } catch (...) {
        failure = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(core.m_lockObject);
    if (attempt != core.attempt) return;
    try {
        if (failure) std::rethrow_exception(failure);
        if (addresses.empty()) {
            // An empty answer gets its own message, while a look-up that throws is reported with
            // the general one.
            core.OnSocketEvent(static_cast<int32_t>(Protocal::OnConnectFailed), MSG_CONNECTFAILED_HOST);
            return;
        }
        // Just the first address is tried; the others are no fallback.
        const asio::ip::address& address = addresses.front();
        auto conn = std::make_shared<Connection>(SocketIoThread::Context(), attempt);
        // Opened by hand because the options in SetSocketTimeOuts need an existing descriptor, and
        // its family must match the address.
        conn->socket.open(address.is_v6() ? tcp::v6() : tcp::v4());
        SetSocketTimeOuts(conn->socket);
        // The time-out starts first: if it cannot start, no connect is left
        // running behind the reported failure.
        std::weak_ptr<Core> weak = m_core;
        // The weak pointer keeps a pending time-out from holding the Core alive, and the captured
        // number ties it to this attempt.
        core.timer.Start(ConnectTimeOutSeconds, [weak, attempt] {
            if (auto self = weak.lock()) self->OnTimeOut(attempt);
        });
        // Set before the connect starts, since OnConnectDone closes a connection that is not the
        // current client.
        core.client = conn;
        conn->socket.async_connect(
            tcp::endpoint(address, port),
            [self = m_core, conn](const std::error_code& ec) { self->OnConnectDone(conn, ec); });
    } catch (const std::exception&) {
        core.timer.Stop();
        core.Abandon();
        core.OnSocketEvent(static_cast<int32_t>(Protocal::OnConnectFailed), MSG_CONNECTFAILED);
        core.m_GetConnectStateResp = true;
    }
}

void SocketClient::SendMsg(uint16_t msgId, ByteBuffer& buffer) {
    const std::vector<uint8_t> payload = buffer.ToBytes();
    // Checked before anything is appended, so a refused message leaves WriterMs unchanged.
    CheckFramePayload(payload.size(), "send the message");
    std::lock_guard<std::mutex> lock(m_core->m_lockObject);
    // Flushes early if this frame would push the block past BufferSize. FlushLocked leaves
    // WriterMs empty in every case, so a frame larger than BufferSize is still accepted and
    // travels in a block of its own or with later small ones after a flush.
    if (m_core->WriterMs.size() + payload.size() + FrameHeaderSize > BufferSize) m_core->FlushLocked();
    AppendFrame(m_core->WriterMs, msgId, payload.data(), payload.size());
}

void SocketClient::SendMsg(const uint8_t* data, int32_t length) {
    if (length < 0) throw std::invalid_argument("Failed to send bytes: negative length.");
    std::lock_guard<std::mutex> lock(m_core->m_lockObject);
    // The same limit applies to framed bytes, which are appended whole and not split at
    // BufferSize.
    if (m_core->WriterMs.size() + static_cast<size_t>(length) > BufferSize) m_core->FlushLocked();
    m_core->WriterMs.insert(m_core->WriterMs.end(), data, data + length);
}

void SocketClient::Flush() {
    std::lock_guard<std::mutex> lock(m_core->m_lockObject);
    m_core->FlushLocked();
}

bool SocketClient::IsConnect() {
    std::lock_guard<std::mutex> lock(m_core->m_lockObject);
    // Both are needed: m_IsConnect records what was reported, while ClientConnected looks at the
    // socket itself.
    return m_core->m_IsConnect && m_core->ClientConnected();
}

void SocketClient::Close() {
    // Listeners go first, so the close is not reported to them. The lock is taken afterwards, so
    // the dispatcher is not called while it is held.
    if (m_eventDispath) m_eventDispath->ClearSocketEventLister(m_sockectID);
    std::lock_guard<std::mutex> lock(m_core->m_lockObject);
    Core& core = *m_core;
    core.timer.Stop();
    // Read before Abandon, which clears the state it depends on.
    const bool wasConnected = core.m_IsConnect && core.ClientConnected();
    if (wasConnected)
        core.WriterMs.clear();  // a deliberate close of a live connection drops what it had not sent
    else
        core.HandOverUnsent(nullptr);  // a lost connection keeps its bytes for the next one
    core.Abandon();
    if (wasConnected) {
        // Closing a live connection ends this connector: a later ConnectServer fails with a
        // connect-failed event. After closing one that was not connected, ConnectServer can be
        // used again.
        core.disposed = true;
        core.Reader.Reset();
    }
}

void SocketClient::Dispose() {
    std::lock_guard<std::mutex> lock(m_core->m_lockObject);
    Core& core = *m_core;
    // Also covers a Close of a live connection, which has done the same work already.
    if (core.disposed) return;
    core.timer.Stop();
    if (core.m_IsConnect && core.ClientConnected())
        core.WriterMs.clear();
    else
        core.HandOverUnsent(nullptr);
    core.Abandon();
    core.disposed = true;
    core.Reader.Reset();
}

void SocketClient::Reset() {
    std::lock_guard<std::mutex> lock(m_core->m_lockObject);
    // Drops just the partly received frame; the connection and the unsent bytes stay as they are.
    m_core->Reader.Reset();
}

void SocketClient::AddSocketEventListener(int32_t msgType, std::shared_ptr<BaseCommonCallFun> action) {
    // Listeners are filed under this connector's socket id, so connectors sharing a dispatcher do
    // not get each other's events. Without a dispatcher the call does nothing.
    if (m_eventDispath) m_eventDispath->AddSocketEventListener(m_sockectID, msgType, std::move(action));
}

void SocketClient::RemoveSocketEventListener(int32_t msgType) {
    if (m_eventDispath) m_eventDispath->RemoveSocketEventListener(m_sockectID, msgType);
}

void SocketClient::ClearSocketEventListner() {
    if (m_eventDispath) m_eventDispath->ClearSocketEventLister(m_sockectID);
}

size_t SocketClient::PendingSendBytes() const {
    std::lock_guard<std::mutex> lock(m_core->m_lockObject);
    // Counts what the next flush would take; blocks in flight or queued behind a write are not
    // included.
    return m_core->WriterMs.size();
}

size_t SocketClient::PendingReceiveBytes() const {
    std::lock_guard<std::mutex> lock(m_core->m_lockObject);
    return m_core->Reader.Pending();
}

uint64_t SocketClient::WriteCount() const {
    std::lock_guard<std::mutex> lock(m_core->m_lockObject);
    // Counts writes begun, including one that threw while starting.
    return m_core->writesStarted;
}

}  // namespace FrameWork::Net
