// The attribution component: its object, the start of the measurement kits,
// the gates in front of each kit, the game's events, the conversion data
// and the analytics start-up's listener.
#include <atomic>
#include <thread>

#include "KivoAttributionFixture.h"
#include "framework/CrashReporter.h"
#include "platform/android/JavaThreads.h"

namespace publishertest {
namespace {

using Strings = std::vector<std::string>;

// Cases call the attribution component on the main thread, let fake kits answer, and read the
// outcome from the Java journal, the component's flags and the captured logs. A send passes a
// login gate first and then the gate of its own kit, so cases about event content call
// LoginQuietly and KitsReady beforehand. Work finished on another thread sets its flag there and
// queues the listener, which needs a pumped frame to run. Loops clear the journal at the start of
// each round because Sent() and AppsFlyerCalls() read what has gathered in it.
class KivoAttributionTest : public KivoAttributionFixture {};

// The receiver has to share the component's object: getConversionData is given the object name
// "Advertisement", so renaming or splitting the object would break that match.
TEST_F(KivoAttributionTest, TheComponentSitsBesideTheKitsReceiverBelowTheBridge) {
    EXPECT_EQ(ads->Object()->Name(), "Advertisement");
    EXPECT_EQ(ads->Object()->transform().Parent(), bridge->Object());
    auto receiver = KivoAdvertisementSDK::AppsFlyer();
    ASSERT_TRUE(receiver);
    EXPECT_EQ(receiver->Object(), ads->Object());
    EXPECT_EQ(ads->Object()->GetComponent<kits::AppsFlyerReceiver>(), receiver);
    EXPECT_EQ(KivoAdvertisementSDK::Instance(), ads);
}

TEST_F(KivoAttributionTest, InitialisingStartsTheKitsWithTheChannelsAppId) {
    // The current settings are copied, changed and installed again, so values that this case does
    // not name stay as they were.
    auto settings = *FrameWork::ServiceSettings::Current();
    settings.Set("attribution.developerKey", "DEVKEY0123456789abcdef");
    settings.Set("attribution.appIdGlobal", "id.global");
    settings.Set("attribution.appIdChina", "id.china");
    settings.Set("attribution.host", "attribution.example");
    FrameWork::ServiceSettings::Install(settings);
    bridge->mGameID = "g-77";
    // Channels 3 and 4 take the China id, while 0, 2 and 5 take the global one.
    const std::pair<int, const char*> channels[] = {{0, "id.global"}, {2, "id.global"}, {3, "id.china"},
                                                    {4, "id.china"},  {5, "id.global"}, {7, ""}};
    for (const auto& [channel, appId] : channels) {
        android::JavaJournal::Clear();
        Channel(channel);
        // An empty listener is accepted, and initialising again on the same component repeats the
        // whole start sequence.
        ads->initialized({});
        std::vector<std::string> methods;
        for (const auto& e : android::JavaJournal::Entries())
            if (e.className == kits::AppsFlyerKit::JournalName || e.className == "FacebookKit")
                methods.push_back(e.method);
        // The order matters as well as the set: the user id is set before initSDK, the host before
        // startSDK, and the conversion data is asked for after the start. The channel is printed
        // on failure to tell the rounds apart.
        EXPECT_EQ(methods, (Strings{"setCustomerUserId", "initSDK", "setHost", "startSDK",
                                    "getConversionData", "Init"}))
            << channel;
        // The game id travels as JSON text, so "g-77" becomes {"g_id":"g-77"}.
        EXPECT_EQ(AppsFlyerCalls("setCustomerUserId"), (std::vector<Strings>{{"{\"g_id\":\"g-77\"}"}}));
        EXPECT_EQ(AppsFlyerCalls("initSDK"),
                  (std::vector<Strings>{{"DEVKEY0123456789abcdef", appId, "null"}}))
            << channel;
        EXPECT_EQ(AppsFlyerCalls("setHost"), (std::vector<Strings>{{"", "attribution.example"}}));
        EXPECT_EQ(AppsFlyerCalls("getConversionData"), (std::vector<Strings>{{"Advertisement"}}));
    }
    // The key does reach the kit, as the initSDK arguments show, but must appear neither in the
    // captured logs nor in the driver's log.
    EXPECT_FALSE(logs.Contains("DEVKEY0123456789abcdef"));
    EXPECT_FALSE(driver->LogContains("DEVKEY0123456789abcdef"));
}

// The Facebook kit completes on a kit thread: the flag turns there, the
// listener runs on the main thread at the next frame.
TEST_F(KivoAttributionTest, TheFacebookCompletionSetsTheFlagAndQueuesTheListener) {
    int calls = 0;
    bool onMain = false;
    ads->initialized([&] {
        ++calls;
        onMain = host::Host::OnMainThread();
    });
    // initialized returns before the Facebook kit has completed, so the flag is still down here.
    EXPECT_FALSE(ads->InitFinish);
    // Running the kit's frame on the kit thread makes the completion arrive from there.
    android::JavaThreads::Post(android::JavaThreads::Which::Kit, [] { kits::FacebookKit::Frame(); });
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    EXPECT_TRUE(ads->InitFinish);
    EXPECT_TRUE(kits::FacebookKit::IsInitialized());
    // The flag is already up while the listener has not run, so code that polls InitFinish can see
    // it earlier than the callback.
    EXPECT_EQ(calls, 0);
    driver->PumpFrames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onMain);
    // More frames must not call the listener again.
    driver->PumpFrames(2);
    EXPECT_EQ(calls, 1);
}

TEST_F(KivoAttributionTest, BeforeTheFirstLoginOnlyTheDirectAttributionSendGoesOut) {
    // With the kits ready, the missing login is the one thing left that can hold these events
    // back.
    KitsReady();
    ads->SendEvent("level_up", {"level", "3"});
    ads->SendEvent("spend_virtual_currency", {"value", "1"});
    ads->SendAppsFlyerEvent("a", {});
    ads->SendFacebookEvent("b", {});
    ads->SendFacebookEventBySum("c", "2", {});
    ads->SendFirebaseEvent("d", KivoAdvertisementSDK::Parameters{});
    EXPECT_TRUE(Sent().empty());
    // SendAppsFlyerEventKey does not look at the login gate. The journal then holds just this
    // entry, so the earlier events were dropped and not sent along with it.
    ads->SendAppsFlyerEventKey("direct", {{"k", "v"}});
    EXPECT_EQ(Sent(), (Strings{"AF direct k=v"}));
}

// After a login, Facebook waits for its kit, Firebase for a finished and
// successful start-up: a failed one silences it for the run.
TEST_F(KivoAttributionTest, EachKitSendsOnlyBehindItsGate) {
    LoginQuietly("42");
    struct Case {
        bool facebook, finished, ok;
        Strings sent;
    };
    // The second row shows that a good result without a finished start-up keeps Firebase shut, and
    // the third that a finished but failed one does too. AppsFlyer has no gate beyond the login,
    // so it is in every row.
    const Case cases[] = {
        {false, false, false, {"AF e"}},
        {true, false, true, {"AF e", "FB e"}},
        {true, true, false, {"AF e", "FB e"}},
        {false, true, true, {"AF e", "FA e"}},
        {true, true, true, {"AF e", "FB e", "FA e"}},
    };
    for (const auto& c : cases) {
        android::JavaJournal::Clear();
        kits::FacebookKit::SetInitialized(c.facebook);
        // The result is set before the finish is announced, so that whoever sees the finish also
        // sees the right outcome.
        ads->fireBaseInitOk = c.ok;
        ads->SetFireBaseInitFinish(c.finished);
        ads->SendEvent("e", {});
        EXPECT_EQ(Sent(), c.sent) << c.facebook << c.finished << c.ok;
    }
}

// The two currency events go to Facebook first, the others to AppsFlyer first. For Firebase the
// currency value becomes a double, written with a trailing d: "12.5" is sent as 12.5d, while the
// other two kits keep the text.
TEST_F(KivoAttributionTest, GameEventsReachTheKitsInTheirOrder) {
    LoginQuietly("42");
    KitsReady();
    struct Case {
        std::string key;
        KivoAdvertisementSDK::Parameters parameters;
        Strings sent;
        const char* log;
    };
    // A pair with an empty value is left out, as "item" is in the first row. In the last row the
    // list {"a", "1", "b"} ends on a lone key, and just a=1 is sent. A null log means that no log
    // text is checked.
    const Case cases[] = {
        {"spend_virtual_currency",
         {"value", "12.5", "item", ""},
         {"FB spend_virtual_currency value=12.5", "AF spend_virtual_currency value=12.5",
          "FA spend_virtual_currency value=12.5d"},
         nullptr},
        {"earn_virtual_currency",
         {"item", "gem", "value", "-3"},
         {"FB earn_virtual_currency item=gem value=-3", "AF earn_virtual_currency item=gem value=-3",
          "FA earn_virtual_currency item=gem value=-3d"},
         nullptr},
        {"level_up",
         {"level", "3", "mode", "hard"},
         {"AF level_up level=3 mode=hard", "FB level_up level=3 mode=hard", "FA level_up level=3 mode=hard"},
         "SendEvent with parameters : level_up"},
        {"tutorial_done",
         {},
         {"AF tutorial_done", "FB tutorial_done", "FA tutorial_done"},
         "SendEvent with no parameters : tutorial_done"},
        // A key without a value is a pair with an empty value.
        {"odd",
         {"a", "1", "b"},
         {"AF odd a=1", "FB odd a=1", "FA odd a=1"},
         "SendEvent with parameters : odd"},
    };
    for (const auto& c : cases) {
        android::JavaJournal::Clear();
        ads->SendEvent(c.key, c.parameters);
        EXPECT_EQ(Sent(), c.sent) << c.key;
        if (c.log) {
            EXPECT_TRUE(logs.Contains(c.log)) << c.log;
        }
    }
    // The journal is not cleared before this call. The three entries counted are those of the last
    // row, "odd", so the collection event adds nothing to the kits.
    ads->SendKivoEventCollectionEvent("collected", {"a", "b"});
    EXPECT_EQ(Sent().size(), 3u);
}

// The number is parsed before the first kit is called. Otherwise a bad currency value would
// already have gone to one kit when the exception is raised.
TEST_F(KivoAttributionTest, ANonNumberValueSendsNothingAndRaises) {
    LoginQuietly("42");
    KitsReady();
    // The parser is stricter than strtod: it refuses a leading space, trailing text such as the x
    // in "12.5x", and the words nan and inf.
    for (const char* value : {"abc", "", "12.5x", " 1", "nan", "inf"}) {
        android::JavaJournal::Clear();
        // An empty value is no pair at all: that event goes out without it.
        if (*value) {
            EXPECT_THROW(ads->SendEvent("spend_virtual_currency", {"value", value}), std::invalid_argument)
                << value;
        }
        // Here the sum is an argument of its own and not a pair that can be left out, so an empty
        // one raises too.
        EXPECT_THROW(ads->SendFacebookEventBySum("purchase", value, {"a", "b"}), std::invalid_argument)
            << value;
        EXPECT_TRUE(Sent().empty()) << value;
    }
    // After the refused values a good one still goes out. The sum travels as a float, written
    // [4.25f], apart from the pairs.
    ads->SendFacebookEventBySum("purchase", "4.25", {"a", "b"});
    EXPECT_EQ(Sent(), (Strings{"FB purchase [4.25f] a=b"}));
}

TEST_F(KivoAttributionTest, ConversionDataReachesTheListenerOnce) {
    ads->initialized({});
    Strings heard;
    // The listener is set before the data is delivered, which is the order it needs in order to be
    // called.
    ads->AddReceiveConversionDataListener([&](const std::string& data) { heard.push_back(data); });
    EXPECT_FALSE(ads->initConversionData);
    ASSERT_TRUE(kits::AppsFlyerKit::Deliver("onConversionDataSuccess", "{\"af_status\":\"Organic\"}"));
    EXPECT_TRUE(ads->initConversionData);
    EXPECT_EQ(ads->GetAppsFlyerConversionData(), "{\"af_status\":\"Organic\"}");
    EXPECT_EQ(heard, (Strings{"{\"af_status\":\"Organic\"}"}));
    // A later failure replaces the stored data with empty text, so a reader can lose data that was
    // there before.
    ASSERT_TRUE(kits::AppsFlyerKit::Deliver("onConversionDataFail", "network down"));
    EXPECT_EQ(ads->GetAppsFlyerConversionData(), "");
    EXPECT_EQ(heard.size(), 1u) << "the listener is one-shot";
    // Set after the data came: not called; the reader checks the flag first.
    ads->AddReceiveConversionDataListener([&](const std::string& data) { heard.push_back("late " + data); });
    EXPECT_EQ(heard.size(), 1u);

    // App-open attribution has its own flag and text, apart from the conversion data, and a
    // failure empties its text in the same way.
    ASSERT_TRUE(kits::AppsFlyerKit::Deliver("onAppOpenAttribution", "{\"link\":\"x\"}"));
    EXPECT_TRUE(ads->initAttributionData);
    EXPECT_EQ(ads->mAttributionData, "{\"link\":\"x\"}");
    ASSERT_TRUE(kits::AppsFlyerKit::Deliver("onAppOpenAttributionFailure", "bad"));
    EXPECT_EQ(ads->mAttributionData, "");
}

// A failure counts as an answer: the flag goes up and the listener is called, so nobody waits
// forever. The "got:" prefix makes a call with empty text visible in the list.
TEST_F(KivoAttributionTest, AFailedConversionStillAnswersTheListenerWithEmptyText) {
    ads->initialized({});
    Strings heard;
    ads->AddReceiveConversionDataListener([&](const std::string& data) { heard.push_back("got:" + data); });
    ASSERT_TRUE(kits::AppsFlyerKit::Deliver("onConversionDataFail", "timeout"));
    EXPECT_TRUE(ads->initConversionData);
    EXPECT_EQ(heard, (Strings{"got:"}));
}

TEST_F(KivoAttributionTest, TheAnalyticsListenerRunsAtOnceOrOnceTheStartUpFinishes) {
    int early = 0, late = 0, replaced = 0;
    // There is one listener slot. The second request replaces the first, whose counter stays at 0
    // to the end.
    ads->InitFireBase([&] { ++replaced; });
    ads->InitFireBase([&] { ++early; });
    std::thread kit([this] {
        ads->fireBaseInitOk = true;
        ads->SetFireBaseInitFinish(true);
    });
    // Joining first means the setter has finished, so the queue count below is exact.
    kit.join();
    EXPECT_TRUE(FrameWork::CrashReporter::IsReady());
    EXPECT_EQ(early, 0);
    // The setter queued the listener instead of running it on its own thread, and early is still 0
    // until a frame is pumped.
    EXPECT_EQ(KivoSDK::QueuedCount(), 1u);
    driver->PumpFrames(2);
    EXPECT_EQ(early, 1);
    EXPECT_EQ(replaced, 0);
    // The start-up has finished by now, so this listener runs inside the call and needs no frame.
    ads->InitFireBase([&] { ++late; });
    EXPECT_EQ(late, 1);
    ads->SetFireBaseInitFinish(true);
    driver->PumpFrames(1);
    EXPECT_EQ(early + late, 2) << "a listener that was called is not kept";
}

// The flag and the waiting listener change under one lock: however the
// kit thread's setter and the main thread's request interleave, the
// listener runs exactly once.
TEST_F(KivoAttributionTest, TheStartUpListenerIsNeverLostToARace) {
    constexpr int kRounds = 200;
    std::atomic<int> calls{0};
    for (int round = 0; round < kRounds; ++round) {
        // Lowering the flag puts each round back to an unfinished start-up. Otherwise every
        // request after the first round would run at once and nothing would race.
        ads->SetFireBaseInitFinish(false);
        std::atomic<bool> go{false};
        std::thread kit([&] {
            while (!go.load()) std::this_thread::yield();
            ads->SetFireBaseInitFinish(true);
        });
        // The thread spins until go is set, which brings the setter and the request below close
        // together in time.
        go.store(true);
        ads->InitFireBase([&] { calls.fetch_add(1); });
        kit.join();
        // If the request came last, the listener has already run and the queue is empty. If the
        // setter came last, the listener is queued and needs this pump. The join above makes sure
        // that any queueing has happened.
        driver->PumpUntil([] { return KivoSDK::QueuedCount() == 0; }, 5);
        // Each round must add exactly one call: after round 0 the total is 1. A lost listener
        // gives too few and a doubled one too many.
        ASSERT_EQ(calls.load(), round + 1) << "round " << round;
    }
}

TEST_F(KivoAttributionTest, NoKeyOrAccessKeyReachesALog) {
    auto settings = *FrameWork::ServiceSettings::Current();
    settings.Set("attribution.developerKey", "SECRETDEVKEY9876543210");
    FrameWork::ServiceSettings::Install(settings);
    // The session carries a marker as its access key, and its id matches the one passed to
    // OnFetchKivoID below.
    kits::KitFake::Script("com.qsk.sdk.account.QSKSessionManager", "currentSession",
                          kits::Answer::Value(kits::MakeSession({"555", "ACCESS-KEY-MARKER"})));
    ads->initialized({});
    KitsReady();
    activity->SetGooglePlayServicesAvailable(1);
    ads->OnFetchKivoID("555");
    ads->SendEvent("level_up", {"level", "3"});
    for (const auto& line : logs.Lines()) {
        EXPECT_EQ(line.text.find("SECRETDEVKEY9876543210"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("ACCESS-KEY-MARKER"), std::string::npos) << line.text;
    }
    EXPECT_FALSE(driver->LogContains("SECRETDEVKEY9876543210"));
    EXPECT_FALSE(driver->LogContains("ACCESS-KEY-MARKER"));
    // This line shows that the login path ran and did log, so the absence of the markers is not
    // due to silence.
    EXPECT_TRUE(logs.Contains("loginType: guest"));
}

}  // namespace
}  // namespace publishertest
