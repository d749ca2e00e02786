#pragma once
#include <cstdint>
#include <string>

namespace FrameWork::Net {

// Socket event kinds. There is no value 2.
enum class Protocal : int32_t {
    OnConnect = 1,
    OnDisconnect = 3,
    OnConnectFailed = 4,
    OnRevError = 5,
    OnSendError = 6,
    OnFront = 7,
    OnBack = 8,
};

// Whether `value` names a kind.
inline bool IsProtocal(int32_t value) {
    return value == 1 || (value >= 3 && value <= 8);
}

// The kind's name, or its number when it has none.
std::string ProtocalName(int32_t value);

}  // namespace FrameWork::Net
