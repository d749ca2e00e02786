// The calendar clock tests pin: local dates in the process zone, the
// date text the preference store keeps, and day counts across month and
// year ends.
#include <cstdlib>
#include <ctime>
#include <thread>

#include <gtest/gtest.h>

#include "platform/host/WallClock.h"

namespace {

using host::WallClock;

class WallClockTest : public ::testing::Test {
protected:
    // Copies the value, as the pointer from getenv may not survive a later setenv. An empty
    // optional means the variable was not set, which differs from being set to nothing.
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        m_oldTz = tz ? std::optional<std::string>(tz) : std::nullopt;
    }
    void TearDown() override {
        // The pin and the zone belong to the whole process, so both are undone here or they would
        // reach the tests that follow.
        WallClock::Set(std::nullopt);
        if (m_oldTz)
            setenv("TZ", m_oldTz->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // The C library reads TZ again in tzset, so changing the variable is not enough.
    static void Zone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
    std::optional<std::string> m_oldTz;
};

TEST_F(WallClockTest, TodayIsTheLocalDateOfThePinnedMoment) {
    // 2026-03-10 23:30 UTC: still the 10th in UTC, already the 11th east of it.
    WallClock::SetUnixSeconds(1773185400);
    // In this notation the sign is reversed: XST-8 is eight hours ahead of UTC, so 23:30 becomes
    // 07:30 on the 11th, and YST10 is ten hours behind, giving 13:30 on the 10th.
    Zone("UTC0");
    EXPECT_EQ(WallClock::Format(WallClock::Today()), "2026-03-10");
    Zone("XST-8");
    EXPECT_EQ(WallClock::Format(WallClock::Today()), "2026-03-11");
    Zone("YST10");
    EXPECT_EQ(WallClock::Format(WallClock::Today()), "2026-03-10");
    // The zone shifts only the local date; the pinned moment itself reads back unchanged.
    EXPECT_EQ(
        std::chrono::duration_cast<std::chrono::seconds>(WallClock::UtcNow().time_since_epoch()).count(),
        1773185400);
}

TEST_F(WallClockTest, UnpinnedItFollowsTheSystemClock) {
    // Pinned far in the past first, so a clock that failed to let go would be off by decades.
    WallClock::SetUnixSeconds(0);
    WallClock::Set(std::nullopt);
    const auto delta = WallClock::UtcNow() - std::chrono::system_clock::now();
    EXPECT_LT(std::chrono::abs(delta), std::chrono::minutes(1));
}

TEST_F(WallClockTest, ParseTakesOnlyRealDaysInTheStoredForm) {
    // Refusals are of two kinds: days that do not exist, such as 29 February 2025, and real days
    // written otherwise, such as 2026-3-10. 20260310xx has the right length but no dashes.
    const std::pair<const char*, bool> cases[] = {
        {"2026-03-10", true},  {"2024-02-29", true},  {"2025-02-29", false}, {"2026-13-01", false},
        {"2026-04-31", false}, {"2026-00-10", false}, {"0", false},          {"", false},
        {"2026-3-10", false},  {"2026/03/10", false}, {"20260310xx", false}, {"2026-03-1a", false},
        {"0000-01-01", false}, {"9999-12-31", true},
    };
    for (const auto& [text, ok] : cases) {
        auto date = WallClock::Parse(text);
        EXPECT_EQ(date.has_value(), ok) << text;
        if (date) {
            EXPECT_EQ(WallClock::Format(*date), text);
        }
    }
}

TEST_F(WallClockTest, DaysBetweenCountsCalendarDays) {
    struct Case {
        WallClock::LocalDate from, to;
        int64_t days;
    };
    // The leap day makes 28 February to 1 March 2024 two days, and a later start gives a negative
    // count. From 2000 to 2026 it is 26 * 365 = 9490 plus 7 leap days, 9497.
    const Case cases[] = {
        {{2026, 3, 10}, {2026, 3, 11}, 1}, {{2026, 3, 10}, {2026, 3, 20}, 10},
        {{2025, 12, 31}, {2026, 1, 1}, 1}, {{2025, 12, 30}, {2026, 1, 1}, 2},
        {{2024, 2, 28}, {2024, 3, 1}, 2},  {{2026, 3, 11}, {2026, 3, 10}, -1},
        {{2026, 3, 10}, {2026, 3, 10}, 0}, {{2000, 1, 1}, {2026, 1, 1}, 9497},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WallClock::DaysBetween(c.from, c.to), c.days)
            << WallClock::Format(c.from) << " -> " << WallClock::Format(c.to);
}

TEST_F(WallClockTest, PinningFromAnotherThreadIsSeenWhole) {
    std::thread writer([] {
        // The two moments are exactly one day, 86400 seconds, apart.
        for (int i = 0; i < 1000; ++i) WallClock::SetUnixSeconds(i % 2 ? 1773185400 : 1773099000);
    });
    for (int i = 0; i < 1000; ++i) {
        const auto s =
            std::chrono::duration_cast<std::chrono::seconds>(WallClock::UtcNow().time_since_epoch()).count();
        // Only the two pinned moments, or the system's before the first pin.
        if (s != 1773185400 && s != 1773099000) {
            const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
            EXPECT_LT(std::abs(s - now), 60);
        }
    }
    // Joined before TearDown, as a late write would pin the clock again.
    writer.join();
}

}  // namespace
