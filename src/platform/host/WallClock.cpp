#include "platform/host/WallClock.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <ctime>

namespace host {

namespace {

// Ticks of the pinned moment; kFree when the clock follows the system.
constexpr int64_t kFree = INT64_MIN;
std::atomic<int64_t> g_pinned{kFree};

// Days since 1970-01-01 of a proleptic Gregorian date (civil-from-days inverse).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

}  // namespace

WallClock::TimePoint WallClock::UtcNow() {
    const int64_t pinned = g_pinned.load();
    if (pinned == kFree) return std::chrono::system_clock::now();
    return TimePoint(TimePoint::duration(pinned));
}

void WallClock::Set(std::optional<TimePoint> moment) {
    g_pinned.store(moment ? static_cast<int64_t>(moment->time_since_epoch().count()) : kFree);
}

void WallClock::SetUnixSeconds(int64_t seconds) {
    Set(TimePoint(std::chrono::duration_cast<TimePoint::duration>(std::chrono::seconds(seconds))));
}

WallClock::LocalDate WallClock::Today() {
    const std::time_t t = std::chrono::system_clock::to_time_t(UtcNow());
    std::tm local{};
    if (!localtime_r(&t, &local)) return {1970, 1, 1};
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string WallClock::Format(const LocalDate& date) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::optional<WallClock::LocalDate> WallClock::Parse(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    int fields[3] = {0, 0, 0};
    const size_t starts[3] = {0, 5, 8};
    const size_t lengths[3] = {4, 2, 2};
    for (int f = 0; f < 3; ++f)
        for (size_t i = starts[f]; i < starts[f] + lengths[f]; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            fields[f] = fields[f] * 10 + (text[i] - '0');
        }
    LocalDate date{fields[0], fields[1], fields[2]};
    if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1 ||
        date.day > DaysInMonth(date.year, date.month))
        return std::nullopt;
    return date;
}

int64_t WallClock::DaysBetween(const LocalDate& from, const LocalDate& to) {
    return DaysFromCivil(to.year, static_cast<unsigned>(to.month), static_cast<unsigned>(to.day)) -
           DaysFromCivil(from.year, static_cast<unsigned>(from.month), static_cast<unsigned>(from.day));
}

}  // namespace host
