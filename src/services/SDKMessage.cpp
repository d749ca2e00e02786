/*
 * Turns a result type into the text handed to the scripts, using the enum's number as an index
 * into a table of names.
 */
#include "services/SDKMessage.h"

#include <array>

namespace FrameWork {

std::string SDKMessageTypeName(SDKMessageType type) {
    // Must stay in the order of the enum's numbers, with its size raised for a new member: 5 gives
    // "Cancel", while 12 or -1 comes back as its own digits.
    static constexpr std::array<const char*, 12> kNames = {
        "Null",       "Empty",         "Success",       "Faile",         "Error",          "Cancel",
        "TakenFaile", "AccountClosed", "AccountCreate", "AccountChange", "AccountCurrent", "MulCancel"};
    const auto index = static_cast<int32_t>(type);
    if (index < 0 || static_cast<size_t>(index) >= kNames.size()) return std::to_string(index);
    return kNames[static_cast<size_t>(index)];
}

}  // namespace FrameWork
