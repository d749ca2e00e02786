#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "framework/BaseCommonCallFun.h"

namespace FrameWork::Net {

// Carries socket events from the I/O threads to per-socket, per-kind
// listeners on the main thread.
class ISocketEventDispatch {
public:
    using Fun = std::shared_ptr<BaseCommonCallFun>;

    virtual ~ISocketEventDispatch() = default;
    // Main thread. One listener per (socket, kind); a new one replaces the old.
    virtual void AddSocketEventListener(int32_t SocketID, int32_t MsgType, Fun fun) = 0;
    virtual void RemoveSocketEventListener(int32_t SocketID, int32_t MsgType) = 0;
    virtual void ClearSocketEventLister(int32_t SocketID) = 0;
    // Any thread.
    virtual void PushSocketEvent(int32_t SocketID, int32_t MsgType, std::string msg) = 0;
    // Main thread, once per frame.
    virtual void Dispatch() = 0;
    // Main thread: removes every listener of every socket.
    virtual void Clear() = 0;
};

}  // namespace FrameWork::Net
