/*
 * Names the connector kinds that can be requested; for Tcp the factory builds a SocketClient.
 */
#pragma once
#include <cstdint>

namespace FrameWork::Net {

enum class NetConnecterType : int32_t {
    Tcp = 1,
};

}  // namespace FrameWork::Net
