// What goes out on its own after each login: sign-up once per
// installation, launch once per local day, the retention days, the
// Android-version event; all remembered in the preference store, so a new
// process (a reload of the store) does not send them again.
#include "KivoAttributionFixture.h"
#include "platform/android/JavaThreads.h"

namespace publishertest {
namespace {

using Strings = std::vector<std::string>;

// Cases mostly follow one pattern: choose which preference keys are still open, set the clock or
// the device, log in through OnFetchKivoID and compare the journalled sends. AF, FB and FA at the
// start of a sent line tell the three receivers apart, so one event normally shows up as three
// lines.
class KivoLoginEventsTest : public KivoAttributionFixture {
protected:
    void SetUp() override {
        KivoAttributionFixture::SetUp();
        KitsReady();
        activity->SetGooglePlayServicesAvailable(1);  // launch goes straight to the attribution kit
        // The first digit run is 11, high enough for the version event, so a case that leaves
        // OSVersionCheck open gets that event unless it changes this text.
        Host().Device().operatingSystem = "Android OS 11 / API-30";
    }
    // The next login sends only what the case's keys leave open.
    void OnlyOpen(std::initializer_list<const char*> open) {
        // Everything is marked as done first and the named keys are deleted afterwards; the other
        // way round the marks would close them again.
        AutomaticEventsDone();
        for (const char* key : open) Prefs().DeleteKey(key);
        // Saved because NewProcess reloads the store, and an unsaved deletion would not survive
        // that.
        Prefs().Save();
    }
    // A fresh process's view of the store.
    void NewProcess() {
        Prefs().Reload();
        // The journal is emptied too, so Sent() afterwards shows nothing from before the restart.
        android::JavaJournal::Clear();
    }
    // Keeps the lines that start with the prefix, in the order they were sent; rfind with position
    // 0 can match only at the start.
    static std::vector<std::string> KeysOf(const char* prefix, const Strings& sent) {
        Strings names;
        for (const auto& s : sent)
            if (s.rfind(prefix, 0) == 0) names.push_back(s);
        return names;
    }
};

// Compares the whole list, so an extra, missing or reordered send fails. The retention checks send
// nothing on this day; they just store it as the first day, which the three DAYn_TODAY keys show
// afterwards.
TEST_F(KivoLoginEventsTest, TheFirstLoginSendsSignUpLaunchAndVersionInOrder) {
    ads->OnFetchKivoID("42");
    EXPECT_EQ(Sent(), (Strings{
                          "AF SIGN_UP userid=42",
                          "FB SIGN_UP kivo_id=42",
                          "FB fb_mobile_complete_registration fb_registration_method=facebook",
                          "FA SIGN_UP method=google",
                          "AF KIVO_LAUNCH userid=42",
                          "FB KIVO_LAUNCH",
                          "FA KIVO_LAUNCH",
                          "AF ANDROID_6_AND_ABOVE userid=42",
                          "FB ANDROID_6_AND_ABOVE",
                          "FA ANDROID_6_AND_ABOVE",
                      }));
    EXPECT_TRUE(logs.Contains("loginType: google"));
    EXPECT_TRUE(logs.Contains("OnDaySevenCheck"));
    // The values below are read after a reload, so they prove that the login saved the keys and
    // did not merely set them in memory.
    NewProcess();
    EXPECT_EQ(Prefs().GetString("SIGN_UP"), "1");
    EXPECT_EQ(Prefs().GetString("KIVO_LAUNCH"), "2026-03-10");
    EXPECT_EQ(Prefs().GetInt("OSVersionCheck"), 1);
    for (const char* key : {"DAY2_TODAY", "DAY3_TODAY", "DAY7_TODAY"})
        EXPECT_EQ(Prefs().GetString(key), "2026-03-10");
    // Same day, same store, empty journal: sign-up, launch and version are closed by their keys,
    // and the retention days have not come yet.
    ads->OnFetchKivoID("42");
    EXPECT_TRUE(Sent().empty());
}

// The session's login type names the sign-up method; the publisher's own
// account (type 17) reads as the branded one.
TEST_F(KivoLoginEventsTest, SignUpNamesTheSessionsLoginType) {
    const std::pair<const char*, const char*> cases[] = {{"QSK_ACCOUNT", "kivo_vessra"},
                                                         {"GUEST", "guest"},
                                                         {"GOOGLE_PLAY", "google_play"},
                                                         {"FACEBOOK", "facebook"}};
    for (const auto& [type, method] : cases) {
        // User 7 stays the same in each round; just the login type changes, so a different method
        // can come from nowhere else.
        kits::SessionFields session{"7", "key"};
        session.loginType = type;
        kits::KitFake::Script("com.qsk.sdk.account.QSKSessionManager", "currentSession",
                              kits::Answer::Value(kits::MakeSession(session)));
        // The login of the round before stored SIGN_UP, so the key has to be opened again for each
        // type.
        OnlyOpen({"SIGN_UP"});
        android::JavaJournal::Clear();
        ads->OnFetchKivoID("7");
        // The FA line is the one that carries the session's method; the AF and FB sign-up lines
        // hold the user id or a fixed text.
        EXPECT_EQ(KeysOf("FA", Sent()), (Strings{std::string("FA SIGN_UP method=") + method})) << type;
    }
}

// The stored date moves only forward. After the send on 3/11, a login on 3/10 finds a later date
// and one on 3/11 finds an equal date, so both stay silent; 3/12 is later than the stored day and
// sends again.
TEST_F(KivoLoginEventsTest, LaunchGoesOutOncePerLocalDay) {
    OnlyOpen({"KIVO_LAUNCH"});
    struct Step {
        int month, day;
        bool sent;
    };
    // Again on the day, after midnight, with the clock set back a day (waits
    // until the stored day has passed), on the stored day, the day after.
    const Step steps[] = {{3, 10, true},  {3, 10, false}, {3, 11, true},
                          {3, 10, false}, {3, 11, false}, {3, 12, true}};
    for (const auto& s : steps) {
        On(2026, s.month, s.day);
        // Each step starts from the saved store, so a repeat on the same day is held back by the
        // stored date and not by something kept in memory.
        NewProcess();
        ads->OnFetchKivoID("42");
        EXPECT_EQ(!Sent().empty(), s.sent) << s.month << "/" << s.day;
    }
    // The last step that sent was 3/12, and its date has replaced the earlier ones.
    EXPECT_EQ(Prefs().GetString("KIVO_LAUNCH"), "2026-03-12");
    // A stored date that does not read counts as no launch yet.
    Prefs().SetString("KIVO_LAUNCH", "yesterday");
    // Without this save the reload in NewProcess would bring back 2026-03-12 and the unreadable
    // text would not be tested.
    Prefs().Save();
    NewProcess();
    ads->OnFetchKivoID("42");
    // One launch line for each of AF, FB and FA.
    EXPECT_EQ(Sent().size(), 3u);
}

// With Play services the launch waits for the analytics instance id, which
// comes on a kit thread; its send is queued for the main thread.
TEST_F(KivoLoginEventsTest, WithPlayServicesTheLaunchCarriesTheInstanceId) {
    // Overrides the 1 from SetUp, which sends the launch without asking for the instance id.
    activity->SetGooglePlayServicesAvailable(0);
    const std::pair<std::optional<std::string>, const char*> cases[] = {
        {std::string("fa-iid-1"), "AF KIVO_LAUNCH ga4f_aiid=fa-iid-1 userid=42"},
        {std::nullopt, "AF KIVO_LAUNCH userid=42"},
    };
    for (const auto& [id, expected] : cases) {
        kits::FirebaseAnalyticsKit::ScriptInstanceId(id);
        OnlyOpen({"KIVO_LAUNCH"});
        android::JavaJournal::Clear();
        ads->OnFetchKivoID("42");
        // FB and FA do not wait for the id; the AF line is the one held back.
        EXPECT_EQ(Sent(), (Strings{"FB KIVO_LAUNCH", "FA KIVO_LAUNCH"}));
        // Once the threads are idle the id has been delivered, so the count of two below shows
        // that the AF send was queued and not made there.
        ASSERT_TRUE(android::JavaThreads::WaitIdle());
        const auto request = android::JavaJournal::Find(kits::FirebaseAnalyticsKit::JournalName,
                                                        "GetAnalyticsInstanceIdAsync");
        ASSERT_EQ(request.size(), 1u);
        EXPECT_EQ(Sent().size(), 2u) << "sent from the kit thread";
        // One frame on the main thread runs the queued send. With no id the launch still goes out,
        // with the ga4f_aiid parameter left out and not sent empty.
        driver->PumpFrames(1);
        EXPECT_EQ(Sent(), (Strings{"FB KIVO_LAUNCH", "FA KIVO_LAUNCH", expected}));
    }
}

// The first day counts as day 1, so day N falls N - 1 calendar days later: first day 3/10 gives
// day 2 on 3/11 and day 7 on 3/16. A day that has already passed is flagged without being sent,
// which is why the login on 3/16 sends DAY7 alone yet leaves all three flags at 1.
TEST_F(KivoLoginEventsTest, RetentionDaysAreSentOnceAndFlagged) {
    struct Date {
        int y, m, d;
    };
    struct Row {
        // Absent means that no login has been recorded yet; the login itself must then store its
        // own date.
        std::optional<Date> firstDay;
        Date login;
        Strings sent;
        // DAY2_TODAY..DAY7_TODAY, then the three flags, after the login.
        Strings firstDays;
        std::vector<int> flags;
    };
    // The rows at the turn of the year check that real calendar days are counted: 2025-12-30 to
    // 2026-01-01 is two days, so DAY3 is sent and the missed DAY2 is only flagged. On 3/20 all
    // three days are over, so nothing is sent and all flags are set.
    const Row rows[] = {
        {std::nullopt, {2026, 3, 10}, {}, {"2026-03-10", "2026-03-10", "2026-03-10"}, {0, 0, 0}},
        {Date{2026, 3, 10},
         {2026, 3, 11},
         {"AF DAY2_RETENTION userid=42", "FB DAY2_RETENTION", "FA DAY2_RETENTION"},
         {"2026-03-10", "2026-03-10", "2026-03-10"},
         {1, 0, 0}},
        {Date{2026, 3, 10}, {2026, 3, 10}, {}, {"2026-03-10", "2026-03-10", "2026-03-10"}, {0, 0, 0}},
        {Date{2025, 12, 31},
         {2026, 1, 1},
         {"AF DAY2_RETENTION userid=42", "FB DAY2_RETENTION", "FA DAY2_RETENTION"},
         {"2025-12-31", "2025-12-31", "2025-12-31"},
         {1, 0, 0}},
        {Date{2025, 12, 30},
         {2026, 1, 1},
         {"AF DAY3_RETENTION userid=42", "FB DAY3_RETENTION", "FA DAY3_RETENTION"},
         {"2025-12-30", "2025-12-30", "2025-12-30"},
         {1, 1, 0}},
        {Date{2026, 3, 10},
         {2026, 3, 16},
         {"AF DAY7_RETENTION userid=42", "FB DAY7_RETENTION", "FA DAY7_RETENTION"},
         {"2026-03-10", "2026-03-10", "2026-03-10"},
         {1, 1, 1}},
        {Date{2026, 3, 10}, {2026, 3, 20}, {}, {"2026-03-10", "2026-03-10", "2026-03-10"}, {1, 1, 1}},
        // The clock went back: day 2 gives up at once, days 3 and 7 wait.
        {Date{2026, 3, 11}, {2026, 3, 10}, {}, {"2026-03-11", "2026-03-11", "2026-03-11"}, {1, 0, 0}},
    };
    const char* firstDayKeys[] = {"DAY2_TODAY", "DAY3_TODAY", "DAY7_TODAY"};
    const char* flagKeys[] = {"DAY2_RETENTION", "DAY3_RETENTION", "DAY7_RETENTION"};
    for (const auto& row : rows) {
        // Opens the three flags again, as earlier rows may have set them; the first-day keys are
        // set or deleted separately below.
        OnlyOpen({"DAY2_RETENTION", "DAY3_RETENTION", "DAY7_RETENTION"});
        for (const char* key : firstDayKeys) {
            if (row.firstDay)
                Prefs().SetString(
                    key, KivoAttributionFixture::Date(row.firstDay->y, row.firstDay->m, row.firstDay->d));
            else
                Prefs().DeleteKey(key);
        }
        // Must come before NewProcess, which would otherwise drop the row's first days.
        Prefs().Save();
        On(row.login.y, row.login.m, row.login.d);
        NewProcess();
        ads->OnFetchKivoID("42");
        const std::string label = KivoAttributionFixture::Date(row.login.y, row.login.m, row.login.d);
        EXPECT_EQ(Sent(), row.sent) << label;
        // Reloads once more, so that the keys are checked as the login saved them.
        NewProcess();
        for (int i = 0; i < 3; ++i) {
            // The default "0" is not a date, so a first-day key that was not stored fails the
            // comparison.
            EXPECT_EQ(Prefs().GetString(firstDayKeys[i], "0"), row.firstDays[i])
                << label << " " << firstDayKeys[i];
            EXPECT_EQ(Prefs().GetInt(flagKeys[i], 0), row.flags[i]) << label << " " << flagKeys[i];
        }
    }
}

// The first login stores the first days. The second one, on the same day, finds them in place and
// no day due, so it must leave the store untouched.
TEST_F(KivoLoginEventsTest, ASecondLoginOnTheFirstDayWritesNoRetentionKey) {
    OnlyOpen({"DAY2_RETENTION", "DAY3_RETENTION", "DAY7_RETENTION"});
    ads->OnFetchKivoID("42");
    Prefs().Save();
    android::JavaJournal::Clear();
    auto& records = Host().Records();
    // Counts the host's records of both sets and saves; a save without a changed value would show
    // up as well.
    const auto writes = [&records] { return records.Count("pref.set") + records.Count("pref.save"); };
    const auto before = writes();
    ads->OnFetchKivoID("42");
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(writes(), before);
}

// An unreadable first day is replaced by the day of the login, and counting starts from there:
// stored as 3/10, so day 7 is 3/16.
TEST_F(KivoLoginEventsTest, AFirstDayThatDoesNotReadStartsThatCheckAgain) {
    OnlyOpen({"DAY7_RETENTION"});
    Prefs().SetString("DAY7_TODAY", "31/12/2025");
    ads->OnFetchKivoID("42");
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Prefs().GetString("DAY7_TODAY"), "2026-03-10");
    On(2026, 3, 16);
    ads->OnFetchKivoID("42");
    EXPECT_EQ(Sent(), (Strings{"AF DAY7_RETENTION userid=42", "FB DAY7_RETENTION", "FA DAY7_RETENTION"}));
}

// The first digit run decides and later ones are ignored: "Android OS 5.1 / API-22" stops at 5 and
// fails although 22 follows, while "API-30 Android 4" passes on 30. Exactly 6 is enough, and a run
// too long for an integer still counts as large.
TEST_F(KivoLoginEventsTest, TheVersionEventNeedsADigitRunOfSixOrMore) {
    const std::pair<const char*, bool> cases[] = {
        {"Android OS 11 / API-30", true},
        {"Android OS 6.0.1 / API-23", true},
        {"Android OS 5.1 / API-22", false},
        {"Linux", false},
        {"", false},
        {"OS 99999999999999999999999", true},
        {"API-30 Android 4", true},
    };
    for (const auto& [os, sent] : cases) {
        OnlyOpen({"OSVersionCheck"});
        Host().Device().operatingSystem = os;
        NewProcess();
        ads->OnFetchKivoID("42");
        EXPECT_EQ(Sent(), sent ? (Strings{"AF ANDROID_6_AND_ABOVE userid=42", "FB ANDROID_6_AND_ABOVE",
                                          "FA ANDROID_6_AND_ABOVE"})
                               : Strings{})
            << os;
        // The flag is set together with the send, so a device that did not qualify stays open.
        EXPECT_EQ(Prefs().GetInt("OSVersionCheck"), sent ? 1 : 0) << os;
    }
    // Not sent yet: checked again at the next login.
    OnlyOpen({"OSVersionCheck"});
    Host().Device().operatingSystem = "Linux";
    ads->OnFetchKivoID("42");
    Host().Device().operatingSystem = "Android OS 12";
    // The last case of the loop sent three lines and nothing has emptied the journal since;
    // without this the count below would include them.
    android::JavaJournal::Clear();
    ads->OnFetchKivoID("42");
    EXPECT_EQ(Sent().size(), 3u);
}

}  // namespace
}  // namespace publishertest
