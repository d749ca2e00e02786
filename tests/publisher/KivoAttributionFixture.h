#pragma once
// The bridge with the attribution component, the calendar pinned in a fixed
// zone, and the three measurement kits read back as one list of sends in
// the order they happened.
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "KivoServicesFixture.h"
#include "platform/host/Preferences.h"
#include "platform/host/WallClock.h"
#include "platform/kits/AppsFlyerKit.h"
#include "platform/kits/FacebookKit.h"
#include "platform/kits/FirebaseAnalyticsKit.h"
#include "publisher/KivoAdvertisementSDK.h"

namespace publishertest {

class KivoAttributionFixture : public KivoServicesFixture {
protected:
    void SetUp() override {
        KivoServicesFixture::SetUp();
        const char* tz = std::getenv("TZ");
        m_oldTz = tz ? std::optional<std::string>(tz) : std::nullopt;
        // Local dates east of UTC, so a date that differs from the UTC one shows.
        setenv("TZ", "XST-8", 1);
        tzset();
        On(2026, 3, 10);
        ads = KivoAdvertisementSDK::shareInstance();
    }
    void TearDown() override {
        ads.reset();
        host::WallClock::Set(std::nullopt);
        if (m_oldTz)
            setenv("TZ", m_oldTz->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        KivoServicesFixture::TearDown();
    }

    // Noon local time of that day.
    static void On(int year, int month, int day) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = 12;
        t.tm_isdst = -1;
        host::WallClock::SetUnixSeconds(static_cast<int64_t>(std::mktime(&t)));
    }
    static std::string Date(int year, int month, int day) {
        return fmt::format("{:04}-{:02}-{:02}", year, month, day);
    }

    host::Preferences& Prefs() { return Host().Prefs(); }

    // Every kit ready: Facebook initialised, the analytics start-up finished well.
    void KitsReady() {
        kits::FacebookKit::SetInitialized(true);
        ads->fireBaseInitOk = true;
        ads->SetFireBaseInitFinish(true);
    }
    // The automatic events all done already, so a login only sets the id.
    void AutomaticEventsDone() {
        Prefs().SetString("SIGN_UP", "1");
        Prefs().SetString("KIVO_LAUNCH", "9999-12-31");
        for (const char* flag : {"DAY2_RETENTION", "DAY3_RETENTION", "DAY7_RETENTION", "OSVersionCheck"})
            Prefs().SetInt(flag, 1);
        Prefs().Save();
    }
    void LoginQuietly(const std::string& id) {
        AutomaticEventsDone();
        ads->OnFetchKivoID(id);
    }

    // "AF name k=v ...", "FB name [sum] k=v ...", "FA name k=v|k=1.5d ...", in journal order.
    static std::vector<std::string> Sent() {
        std::vector<std::string> sent;
        for (const auto& e : android::JavaJournal::Entries()) {
            size_t first = 1;
            std::string line;
            if (e.className == kits::AppsFlyerKit::JournalName && e.method == "sendEvent") {
                line = "AF";
            } else if (e.className == "FacebookKit" && e.method == "LogAppEvent") {
                line = "FB";
                first = 2;
            } else if (e.className == kits::FirebaseAnalyticsKit::JournalName && e.method == "LogEvent") {
                line = "FA";
            } else {
                continue;
            }
            line += " " + Text(e.args.at(0));
            if (first == 2 && !android::IsNull(e.args.at(1))) line += " [" + Text(e.args.at(1)) + "]";
            for (size_t i = first; i + 1 < e.args.size(); i += 2)
                line += " " + Text(e.args[i]) + "=" + Text(e.args[i + 1]);
            sent.push_back(line);
        }
        return sent;
    }
    static std::string Text(const android::JavaValue& v) {
        if (auto* s = std::get_if<std::string>(&v)) return *s;
        if (auto* d = std::get_if<double>(&v)) return fmt::format("{}d", *d);
        if (auto* f = std::get_if<float>(&v)) return fmt::format("{}f", *f);
        return "?";
    }
    // The journal's entries of one attribution kit method, as their arguments' texts.
    static std::vector<std::vector<std::string>> AppsFlyerCalls(const std::string& method) {
        std::vector<std::vector<std::string>> calls;
        for (const auto& e : android::JavaJournal::Find(kits::AppsFlyerKit::JournalName, method)) {
            std::vector<std::string> args;
            for (const auto& a : e.args) args.push_back(android::IsNull(a) ? "null" : Text(a));
            calls.push_back(args);
        }
        return calls;
    }

    std::shared_ptr<KivoAdvertisementSDK> ads;

private:
    std::optional<std::string> m_oldTz;
};

}  // namespace publishertest
