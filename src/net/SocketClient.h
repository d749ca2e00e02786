#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <asio/ip/address.hpp>

#include "framework/BaseCommonCallFun.h"
#include "net/INetConnecter.h"
#include "net/ISocketEventDispatch.h"

namespace FrameWork::Net {

// The connector of one game-server connection: resolves the host, connects
// with a 5-second game-time time-out, cuts the received stream into frames
// for the network manager, coalesces outgoing frames into one write per
// flush and reports what happens to the socket as socket events.
//
// The main thread calls every member; completions run on the I/O thread.
// Both sides meet under the connector's lock, and completions share
// ownership of the connector's state, so dropping or disposing the
// connector while a completion runs is safe. Each connect is an attempt of
// its own: completions and time-outs of an earlier attempt, or of a
// connector that was closed since, close their own socket and report
// nothing.
class SocketClient : public INetConnecter {
public:
    static constexpr const char* MSG_CONNECTFAILED = "MSG_CONNECTFAILED";
    static constexpr const char* MSG_CONNECTFAILED_HOST = "MSG_CONNECT_FAILED_HOST";
    static constexpr size_t BufferSize = 8192;
    static constexpr float ConnectTimeOutSeconds = 5.0f;
    static constexpr int SocketTimeOutMs = 2000;

    // The name look-up: host name or numeric address to its addresses, in
    // order. It blocks the caller; a failure throws.
    using Resolver = std::function<std::vector<asio::ip::address>(const std::string& host)>;

    SocketClient(int32_t id, std::shared_ptr<ISocketEventDispatch> dispatcher);
    ~SocketClient() override;
    SocketClient(const SocketClient&) = delete;
    SocketClient& operator=(const SocketClient&) = delete;

    int32_t GUIID() const { return m_sockectID; }
    void ConnectServer(const std::string& host, const std::string& portString);

    void SendMsg(uint16_t msgId, ByteBuffer& buffer) override;
    void SendMsg(const uint8_t* data, int32_t length) override;
    void Flush() override;
    bool IsConnect() override;
    void Close() override;
    void Dispose() override;
    // Discards any partial frame received.
    void Reset();

    void AddSocketEventListener(int32_t msgType, std::shared_ptr<BaseCommonCallFun> action);
    void RemoveSocketEventListener(int32_t msgType);
    void ClearSocketEventListner();

    // Bytes appended since the last flush.
    size_t PendingSendBytes() const;
    // Bytes received and not yet cut into a frame.
    size_t PendingReceiveBytes() const;
    // Writes started on the socket so far (one per flush that had bytes).
    uint64_t WriteCount() const;

    // Replaces the name look-up of every connector; null restores the
    // system's own.
    static void SetResolver(Resolver resolver);

    struct Core;

private:
    int32_t m_sockectID;
    std::shared_ptr<ISocketEventDispatch> m_eventDispath;
    std::shared_ptr<Core> m_core;
};

}  // namespace FrameWork::Net
