#pragma once
#include <string>

namespace FrameWork {

// The signed-in account a successful login hands to the scripts.
class SDKSession {
public:
    std::string ID;
    std::string Accesskey;
};

}  // namespace FrameWork
