// The service hub driving the kit bridge: the kit's start and its results,
// as native listeners and as a script hears them, the game id and the
// server configuration text, and what never reaches a log.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "framework/ActivityBridge.h"
#include "framework/CommonCShaperCallFun.h"
#include "framework/EventMsgCenter.h"
#include "framework/FrameworkBindings.h"
#include "framework/LogCapture.h"
#include "framework/ServiceSettings.h"
#include "framework/Util.h"
#include "platform/android/FakeActivity.h"
#include "platform/android/JavaThreads.h"
#include "platform/host/Resources.h"
#include "platform/kits/KitCatalogue.h"
#include "platform/kits/KitFake.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/State.h"
#include "platform/android/JavaJournal.h"
#include "publisher/KivoAdvertisementSDK.h"
#include "publisher/KivoSDK.h"
#include "publisher/PublisherBindings.h"
#include "services/SDKManager.h"
#include "services/ServicesBindings.h"
#include "support/FrameworkFixture.h"
#include "support/KitHarness.h"
#include "KivoHubFixture.h"

namespace servicestest {
namespace {

using FrameWork::SDKManager;
using kits::Answer;
using kits::KitFake;

// Puts the hub on the Android channel with one Android configuration entry and a built-in server
// text. The base SetUp has to run first, since the lines after it already use config and the host.
class SDKManagerTest : public KivoHubFixture {
protected:
    SDKManagerTest() : KivoHubFixture("sdk") {}
    void SetUp() override {
        KivoHubFixture::SetUp();
        config->PlatformChannelValue = FrameWork::FrameWorkConfig::ChannelEnum::Android;
        // Name, Language and GameId are what the "Selected GameConfig" log line shows. The two
        // KEY-MARKER values are there for NoKeyOrSecretReachesALog, which searches the captured
        // lines for them.
        Host().BuiltIn().Add("GameConfig.asset", nlohmann::json{{"Android",
                                                                 {{{"Name", "n"},
                                                                   {"Language", "English"},
                                                                   {"GameId", "entry-game"},
                                                                   {"SecreKey", "SECRE-KEY-MARKER"}}}},
                                                                {"PaymentKey", "PAYMENT-KEY-MARKER"}}
                                                     .dump());
        // The fallback for a kit configuration that carries no object; the kit's own text wins
        // when there is one.
        Host().BuiltIn().Add("ServerConfig.txt", "built-in server text");
    }
    // The kit answers initialize at once, on the calling thread.
    void KitInitializes(android::JavaValue appConfig) {
        // Only scripts the answer; it is given when InitKivoSDK later calls initialize, so this
        // must come before that call. The class names stand beside the values because a null
        // configuration has no object to tell its class.
        KitFake::Script(kits::CoreClass, "initialize",
                        Answer::Call("onInitialized", {std::move(appConfig), kits::MakeTime(1704067200)},
                                     {"com.qsk.sdk.QSKAppConfig", "com.qsk.sdk.QSKEasternStandardTime"}));
    }
    // Filled by the listeners from Listen through the captured fixture pointer, in the order they
    // are called.
    std::vector<std::string> heard;
    std::shared_ptr<FrameWork::BaseCommonCallFun> Listen(const std::string& label) {
        return std::make_shared<FrameWork::CommonCShaperCallFun>([this, label](const std::any& value) {
            std::string text = label;
            // The pointer form of any_cast gives null for another type instead of throwing. A
            // value that is no SDKMessage, or an empty one, is therefore noted as the bare label:
            // "load Success" for the load result, but just "init" for the init result.
            if (auto* msg = std::any_cast<std::shared_ptr<FrameWork::SDKMessage>>(&value); msg && *msg)
                text += " " + FrameWork::SDKMessageTypeName((*msg)->Type);
            heard.push_back(text);
        });
    }
};

TEST_F(SDKManagerTest, TheKitsStartReachesTheResultsOverTheNextFrames) {
    KivoSDK::shareInstance();
    // Listeners are added before the start, so that no result can pass before they listen.
    auto& adapter = SDKManager::Adapter();
    adapter.AddListener("LoadConfigResult", Listen("load"));
    adapter.AddListener("InitResult", Listen("init"));
    KitInitializes(kits::MakeAppConfig("{\"servers\":[1]}"));
    SDKManager::InitKivoSDK();
    EXPECT_TRUE(logs.Contains("Selected GameConfig：Name:n,Language:English,GameId:entry-game"));
    EXPECT_TRUE(logs.Contains("KivoSDK Init Finish !"));
    // The kit has already answered inside InitKivoSDK, but the answer is only queued: the server
    // time stays unset until a frame runs the bridge's listener.
    EXPECT_FALSE(SDKManager::ServerTime());
    Frame();  // the bridge's listener
    // The kit's 1704067200 comes out 18000 seconds lower, which is five hours: 1704067200 - 18000
    // = 1704049200.
    EXPECT_EQ(SDKManager::ServerTime(), 1704049200);
    EXPECT_TRUE(heard.empty());
    Frame();  // the hub's step
    EXPECT_EQ(heard, (std::vector<std::string>{"load Success"}));
    // The init result is the one message still waiting in the event centre, and the next frame
    // delivers it.
    EXPECT_EQ(FrameWork::EventMsgCenter::Instance().Count(), 1u);
    Frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"load Success", "init"}));
    // The configuration text is handed out Base64-encoded, so the expected value is encoded the
    // same way.
    EXPECT_EQ(SDKManager::GetServerConfigRawString(), FrameWork::Util::ToBase64String("{\"servers\":[1]}"));
}

TEST_F(SDKManagerTest, WithoutAConfigurationTheLoadFailsAndTheTextIsAbsent) {
    KivoSDK::shareInstance();
    SDKManager::Adapter().AddListener("LoadConfigResult", Listen("load"));
    // Before the kit has answered there is no text at all; the built-in one is not offered yet.
    EXPECT_FALSE(SDKManager::GetServerConfigRawString());
    // An empty reference: the kit reports a start, but its configuration object is null.
    KitInitializes(android::JavaRef{});
    SDKManager::InitKivoSDK();
    // A record without object is still a configuration: the text falls back.
    Frame();
    Frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"load Success"}));
    EXPECT_EQ(SDKManager::GetServerConfigRawString(),
              FrameWork::Util::ToBase64String("built-in server text"));

    // An answer that comes when the configuration is gone again reports Faile.
    heard.clear();
    KitInitializes(android::JavaRef{});
    SDKManager::InitKivoSDK();
    // Clears the configuration after the kit answered but before a frame has run. The load result
    // is judged when the hub's step comes, not when the answer arrives, so it turns into a
    // failure.
    KivoSDK::setAppConfig(nullptr);
    Frame();
    Frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"load Faile"}));
}

TEST_F(SDKManagerTest, TheGameIdIsTheSettingOutsideKitMode) {
    FrameWork::ServiceSettings settings;
    settings.Set(FrameWork::ServiceSettings::DefaultGameIdKey, "G7");
    // Installed before shareInstance, so that the bridge already carries "G7" when it is first
    // looked at.
    FrameWork::ServiceSettings::Install(settings);
    config->PlatformChannelValue = FrameWork::FrameWorkConfig::ChannelEnum::Unknown;
    auto bridge = KivoSDK::shareInstance();
    EXPECT_EQ(bridge->mGameID, "G7");
    EXPECT_EQ(SDKManager::GetKivoGameID(), "G7");
    // Makes the two sources differ. GetKivoGameID keeps giving the setting until KivoSDKMode is
    // switched on, and from then on gives the bridge's own value.
    bridge->mGameID = "applied";
    EXPECT_EQ(SDKManager::GetKivoGameID(), "G7");
    config->KivoSDKMode = true;
    EXPECT_EQ(SDKManager::GetKivoGameID(), "applied");
}

// The script's listeners: "LoadConfigResult" on the second frame after the
// kit's answer was posted, "InitResult" at the start of the third; the quick
// login's pair in a script callback.
TEST_F(SDKManagerTest, AScriptStartsTheKitAndHearsItsResults) {
    luab::State state;
    // The bindings and the harness module have to be in the state before the script below runs,
    // since it requires kitharness and uses the FrameWork and KivoSDK tables at once.
    luab::RegisterHostBindings(state);
    FrameWork::RegisterFrameworkBindings(state);
    RegisterPublisherBindings(state);
    FrameWork::RegisterServicesBindings(state);
    testsupport::PreloadKitHarness(state);
    KivoSDK::shareInstance();
    // Both kit arguments are null, so the listeners report "nil" as their value while the result
    // is still Success. The table passed last comes back as self, which the load line proves by
    // comparing it with owner. The quick login starts inside the init listener, so its line can
    // only be the third.
    state.DoString(R"(
        local kit = require("kitharness")
        kit.script("com.qsk.sdk.QSKSDK", "initialize", {calls = {{method = "onInitialized",
            args = {kit.null, kit.null}, types = {"com.qsk.sdk.QSKAppConfig", "com.qsk.sdk.QSKEasternStandardTime"}}}})
        heard = {}
        local owner = {}
        FrameWork.SDKManager.AddLoadAppConfigResultListener(function(self, result, value)
            heard[#heard + 1] = "load " .. result .. " " .. tostring(self == owner) .. " " .. tostring(value)
        end, owner)
        FrameWork.SDKManager.AddKivoSDKInitResultListener(function(self, result, value)
            heard[#heard + 1] = "init " .. result .. " " .. tostring(value)
            KivoSDK.shareInstance():quickLogin(function(exception, session)
                heard[#heard + 1] = "login " .. tostring(exception:isNone()) .. " " .. exception:ToString()
                    .. " " .. tostring(session:isNull())
            end)
        end, owner)
        -- Never called: a listener needs its table.
        FrameWork.SDKManager.AddLoadAppConfigResultListener(function() heard[#heard + 1] = "no table" end, nil)
        FrameWork.SDKManager.InitKivoSDK()
    )");
    // Both helpers read the script's heard table afresh at each call, with Lua's indices starting
    // at 1.
    auto count = [&] { return state.DoString("return #heard")[0].AsInteger(); };
    auto line = [&](int i) {
        return state.DoString("return heard[" + std::to_string(i) + "]")[0].AsString();
    };
    Frame();
    EXPECT_EQ(count(), 0);
    Frame();
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(line(1), "load Success true nil");
    // Updates the event centre directly instead of running a whole frame, which shows that the
    // init result comes from its queue and needs nothing else.
    FrameWork::EventMsgCenter::Instance().Update();
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(line(2), "init Success nil");
    // The login takes an unstated number of frames, so the test pumps until the third line appears
    // and gives up after 300.
    ASSERT_TRUE(driver->PumpUntil([&] { return count() == 3; }, 300));
    // The exception is none and the session is not null: a successful login hands over both
    // objects, and the script must ask isNone instead of testing for nil.
    EXPECT_EQ(line(3), "login true KivoException: null false");
}

TEST_F(SDKManagerTest, NoKeyOrSecretReachesALog) {
    std::vector<std::string> hostLines;
    // Added before the bridge is first used here, so that lines written while it starts are caught
    // too.
    Host().AddLogHandler(
        [&](const std::string& text, const std::string&, host::LogType) { hostLines.push_back(text); });
    auto bridge = KivoSDK::shareInstance();
    SDKManager::InitKivoSDK();
    bridge->setEnhancedSecretKey("ENHANCED-KEY-MARKER");
    bool done = false;
    bridge->quickLogin([&](KivoException, KivoSession) { done = true; });
    // Waits for the login and for an empty queue, because work still queued could log after the
    // lines are collected.
    ASSERT_TRUE(driver->PumpUntil([&] { return done && KivoSDK::QueuedCount() == 0; }, 300));
    Frame();
    Frame();
    std::vector<std::string> all = hostLines;
    for (const auto& l : logs.Lines()) all.push_back(l.text);
    // Guards the loop below, which would pass without checking a thing if no line had been
    // captured.
    EXPECT_FALSE(all.empty());
    for (const auto& text : all)
        for (const char* secret :
             {kits::DefaultGuestAccessKey, "ENHANCED-KEY-MARKER", "SECRE-KEY-MARKER", "PAYMENT-KEY-MARKER"})
            EXPECT_EQ(text.find(secret), std::string::npos) << text;
}

// The kit's start also starts the measurement kits, unless they already
// finished, and its init step asks which agreements are assigned, keeping
// the answer's list.
TEST_F(SDKManagerTest, TheKitsStartBringsUpAttributionAndAsksForTheAgreements) {
    // The agreement objects are built from the inside out: a title, a list holding that agreement,
    // then the answer object whose getAgreements returns the list.
    KivoSDK::shareInstance();
    auto agreement = kits::NewKitObject("com.qsk.sdk.agreementsigning.QSKAgreement");
    android::ObjectOf(agreement)->Script("getTitle", [](const std::vector<android::JavaValue>&) {
        return android::JavaValue(std::string("terms"));
    });
    auto list = kits::MakeList({agreement});
    auto assigned = kits::NewKitObject("com.qsk.sdk.agreementsigning.QSKAssignedAgreements");
    android::ObjectOf(assigned)->Script("getAgreements",
                                        [list](const std::vector<android::JavaValue>&) { return list; });
    // Answered on the kit's side and not on the calling thread, which is why WaitIdle is needed
    // further down before the result can be judged.
    KitFake::Script("com.qsk.sdk.agreementsigning.QSKAgreementSigning", "requestAssignedAgreements",
                    Answer::Call("onResponse", {kits::MakeNoException(), assigned},
                                 {kits::ExceptionClass, "com.qsk.sdk.agreementsigning.QSKAssignedAgreements"})
                        .On(kits::Where::Kit));
    KitInitializes(kits::MakeAppConfig("{}"));
    const auto count = [](const char* cls, const char* method) {
        return android::JavaJournal::Find(cls, method).size();
    };
    // Drops the calls made while setting up, so the counts below belong to this start alone.
    android::JavaJournal::Clear();
    SDKManager::InitKivoSDK();
    EXPECT_EQ(count("AppsFlyer", "initSDK"), 1u);
    EXPECT_EQ(count("FacebookKit", "Init"), 1u);
    // The measurement kits start within InitKivoSDK itself, while the agreements are asked for
    // only in the hub's step, two frames later.
    EXPECT_EQ(count("com.qsk.sdk.agreementsigning.QSKAgreementSigning", "requestAssignedAgreements"), 0u);
    Frame();  // the bridge's listener
    Frame();  // the hub's step
    EXPECT_EQ(count("com.qsk.sdk.agreementsigning.QSKAgreementSigning", "requestAssignedAgreements"), 1u);
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    // The kit has answered by now, but the list is filled on a frame; until then readers see it
    // empty.
    EXPECT_TRUE(SDKManager::AssignedAgreements().empty());
    Frame();
    ASSERT_EQ(SDKManager::AssignedAgreements().size(), 1u);
    EXPECT_EQ(SDKManager::AssignedAgreements()[0].title(), "terms");

    // Marks the measurement kits as finished, so a second start must pass them by. The journal is
    // cleared again because it still holds the calls of the first start.
    KivoAdvertisementSDK::shareInstance()->InitFinish = true;
    android::JavaJournal::Clear();
    SDKManager::InitKivoSDK();
    EXPECT_EQ(count("AppsFlyer", "initSDK"), 0u);
    EXPECT_EQ(count("FacebookKit", "Init"), 0u);
}

}  // namespace
}  // namespace servicestest
