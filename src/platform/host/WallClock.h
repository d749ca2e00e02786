#pragma once
#include <chrono>
#include <optional>
#include <string>

namespace host {

// The device's calendar clock, apart from the frame clock: UTC now, and
// local dates in the process time zone. Tests pin it to a moment of their
// choosing (and fix the zone through TZ); unpinned it follows the system
// clock. Any thread.
class WallClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    static TimePoint UtcNow();
    // Pins the clock at `moment`; none lets it follow the system clock again.
    static void Set(std::optional<TimePoint> moment);
    // Seconds since the Unix epoch, for tests that think in calendar terms.
    static void SetUnixSeconds(int64_t seconds);

    struct LocalDate {
        int year = 0;
        int month = 0;  // 1 to 12
        int day = 0;    // 1 to 31
        bool operator==(const LocalDate&) const = default;
    };
    // Today in the process time zone.
    static LocalDate Today();
    // "yyyy-MM-dd".
    static std::string Format(const LocalDate& date);
    // Reads exactly "yyyy-MM-dd" of a real calendar day; none otherwise.
    static std::optional<LocalDate> Parse(const std::string& text);
    // Whole calendar days from `from` to `to` (negative when `to` is earlier).
    static int64_t DaysBetween(const LocalDate& from, const LocalDate& to);
};

}  // namespace host
