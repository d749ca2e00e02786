/*
 * Maps a socket event number to its name for text output; it takes a plain integer, so a value
 * without a name, such as 2, comes back as its digits "2".
 */
#include "net/Protocal.h"

namespace FrameWork::Net {

std::string ProtocalName(int32_t value) {
    switch (value) {
        case 1:
            return "OnConnect";
        case 3:
            return "OnDisconnect";
        case 4:
            return "OnConnectFailed";
        case 5:
            return "OnRevError";
        case 6:
            return "OnSendError";
        case 7:
            return "OnFront";
        case 8:
            return "OnBack";
        default:
            return std::to_string(value);
    }
}

}  // namespace FrameWork::Net
