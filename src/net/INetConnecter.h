#pragma once
#include <cstdint>

namespace FrameWork {
class ByteBuffer;
}

namespace FrameWork::Net {

// A connection to the game server as the network manager drives it.
class INetConnecter {
public:
    virtual ~INetConnecter() = default;
    virtual void Close() = 0;
    virtual bool IsConnect() = 0;
    // Appends one frame with the buffer's bytes as payload.
    virtual void SendMsg(uint16_t msgId, ByteBuffer& buffer) = 0;
    // Appends the first `length` bytes of `data`, already framed.
    virtual void SendMsg(const uint8_t* data, int32_t length) = 0;
    // Starts one write of everything appended since the last flush.
    virtual void Flush() = 0;
    // Releases the connection's streams; a second call does nothing more.
    virtual void Dispose() = 0;
};

}  // namespace FrameWork::Net
