// Stored calendar dates from arbitrary text: either none, or a real day
// whose text form is the input again and whose day count is consistent.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/host/WallClock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto date = host::WallClock::Parse(text);
    if (!date) return 0;
    if (host::WallClock::Format(*date) != text) __builtin_trap();
    if (host::WallClock::DaysBetween(*date, *date) != 0) __builtin_trap();
    const host::WallClock::LocalDate epoch{1970, 1, 1};
    if (host::WallClock::DaysBetween(epoch, *date) != -host::WallClock::DaysBetween(*date, epoch))
        __builtin_trap();
    return 0;
}
