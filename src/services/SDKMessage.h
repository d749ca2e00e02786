#pragma once
#include <any>
#include <cstdint>
#include <string>

namespace FrameWork {

// The result types of the service adapters; the scripts get the member's
// name as text.
enum class SDKMessageType : int32_t {
    Null = 0,
    Empty = 1,
    Success = 2,
    Faile = 3,
    Error = 4,
    Cancel = 5,
    TakenFaile = 6,
    AccountClosed = 7,
    AccountCreate = 8,
    AccountChange = 9,
    AccountCurrent = 10,
    MulCancel = 11,
};

// The member name of a type; its number for a value outside the set.
std::string SDKMessageTypeName(SDKMessageType type);

// One result of a service adapter. A new record is made for every result.
class SDKMessage {
public:
    SDKMessageType Type = SDKMessageType::Null;
    std::any Value;
};

}  // namespace FrameWork
