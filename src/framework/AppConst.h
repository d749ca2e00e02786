#pragma once
#include <cstdint>
#include <string>

namespace FrameWork {

// Script-visible globals. `token` is a session secret: keep it out of logs.
class AppConst {
public:
    static inline int32_t language = 10;  // the host's code for English
    static inline std::string UserId;
    static inline std::string token;
    static inline int32_t SocketPort = 0;
    static inline std::string SocketAddress;
};

}  // namespace FrameWork
