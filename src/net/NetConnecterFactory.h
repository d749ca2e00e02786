#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "net/INetConnecter.h"
#include "net/ISocketEventDispatch.h"
#include "net/NetConnecterType.h"

namespace FrameWork::Net {

// Makes connectors. Every request uses up a socket id, whatever its type;
// ids count from 1 for the whole process and are never reused.
class NetConnecterFactory {
public:
    // A new SocketClient for Tcp; none for any other type.
    static std::shared_ptr<INetConnecter> GenerateNetConnecter(
        NetConnecterType type, std::shared_ptr<ISocketEventDispatch> eventDispatcher);
    // The last id given out.
    static int32_t LastId() { return GUIID.load(); }

private:
    static inline std::atomic<int32_t> GUIID{0};
};

}  // namespace FrameWork::Net
