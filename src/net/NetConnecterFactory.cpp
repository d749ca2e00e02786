/*
 * Turns a connector type into an object; the atomic counter moves before the type is looked at, so
 * even a request answered with null uses up an id.
 */
#include "net/NetConnecterFactory.h"

#include "net/SocketClient.h"

namespace FrameWork::Net {

std::shared_ptr<INetConnecter> NetConnecterFactory::GenerateNetConnecter(
    NetConnecterType type, std::shared_ptr<ISocketEventDispatch> eventDispatcher) {
    const int32_t id = ++GUIID;
    if (type == NetConnecterType::Tcp) return std::make_shared<SocketClient>(id, std::move(eventDispatcher));
    return nullptr;
}

}  // namespace FrameWork::Net
