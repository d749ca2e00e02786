// The kit's initialisation answers and its quick login, as the proxies hand
// them to the main thread.
#include <optional>

#include "KivoBridgeFixture.h"
#include "platform/kits/KitCatalogue.h"
#include "platform/kits/KitFake.h"

namespace publishertest {
namespace {

using kits::Answer;
using kits::KitFake;
using kits::Where;

// Scripts the kit's answers to initialisation and quick login and follows them through the bridge
// to a C++ listener. For initialisation the log line and the stored configuration change during
// the call itself, while the listener waits in KivoSDK's queue for the next pumped frame. The last
// test needs no kit call and examines the exception record alone. These two names are the
// parameter types of both initialisation notices, in the order the arguments are passed.
constexpr const char* kInitTypes[] = {"com.qsk.sdk.QSKAppConfig", "com.qsk.sdk.QSKEasternStandardTime"};

class KivoInitTest : public KivoBridgeFixture {
protected:
    // What the listener was given. `timeNone` starts as true, so a false can only come from a call
    // that brought a real time.
    struct Heard {
        int calls = 0;
        std::shared_ptr<KivoAppConfig> config;
        int64_t timestamp = 0;
        bool timeNone = true;
    };
    // The kit answers `method`(first, time) at once when initialize is called.
    void Answers(const std::string& method, android::JavaValue first) {
        KitFake::Script(kits::CoreClass, "initialize",
                        Answer::Call(method, {std::move(first), kits::MakeTime(1704067200)},
                                     {kInitTypes[0], kInitTypes[1]}));
    }
    // The listener writes into `heard` by reference when a later frame runs it, so `heard` must
    // live until that frame has been pumped.
    void Start(const std::shared_ptr<KivoSDK>& bridge, Heard& heard) {
        bridge->initialize("server_config",
                           [&heard](std::shared_ptr<KivoAppConfig> config, KivoEasternStandardTime time) {
                               ++heard.calls;
                               heard.config = std::move(config);
                               heard.timestamp = time.getTimestamp();
                               heard.timeNone = time.isNone();
                           });
    }
};

TEST_F(KivoInitTest, AnInitialisedKitReachesTheListenerOnTheNextFrame) {
    auto bridge = KivoSDK::shareInstance();
    auto appConfig = kits::MakeAppConfig("{\"raw\":1}");
    Answers("onInitialized", appConfig);
    Heard heard;
    Start(bridge, heard);
    EXPECT_TRUE(logs.Contains("KivoSDK Init Finish !"));
    // The stored configuration is already in place before any frame runs, although the listener
    // has not been called.
    ASSERT_TRUE(KivoSDK::appConfig());
    EXPECT_EQ(KivoSDK::appConfig()->GetObject().object, android::ObjectOf(appConfig));
    EXPECT_EQ(heard.calls, 0);
    driver->PumpFrames(1);
    ASSERT_EQ(heard.calls, 1);
    // The listener gets the very record that is stored, not a second one around the same Java
    // object.
    EXPECT_EQ(heard.config, KivoSDK::appConfig());
    EXPECT_FALSE(heard.timeNone);
    EXPECT_EQ(heard.timestamp, 1704067200);
    EXPECT_EQ(heard.config->getServerConfigRawString(), "{\"raw\":1}");
    const auto init = Calls(KivoSDK::CoreClassName, "initialize");
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].args[0], android::JavaValue(std::string("server_config")));
}

// An empty configuration gives a record without object, whose server text
// falls back to the channel's built-in one.
TEST_F(KivoInitTest, AnEmptyConfigurationFallsBackToTheChannelsServerText) {
    Host().BuiltIn().Add("ServerConfig.txt", "intl");
    Host().BuiltIn().Add("ServerConfigCN.txt", "cn");
    Host().BuiltIn().Add("ServerConfigBeta.txt", "beta");
    auto bridge = KivoSDK::shareInstance();
    Answers("onInitialized", android::JavaRef{});
    Heard heard;
    Start(bridge, heard);
    EXPECT_TRUE(logs.Contains("KivoSDK Init Finish : KivoPrimaryAppConfig is null"));
    driver->PumpFrames(1);
    ASSERT_EQ(heard.calls, 1);
    ASSERT_TRUE(heard.config);
    // The listener gets a record even when the kit gave no configuration, so it must test isNull
    // on the record and not the pointer.
    EXPECT_TRUE(heard.config->isNull());
    const std::pair<int, const char*> channels[] = {{0, "intl"}, {2, "intl"}, {3, "cn"},
                                                    {4, "cn"},   {5, "intl"}, {7, "beta"}};
    for (const auto& [channel, text] : channels) {
        // The channel is looked up each time the text is asked for: the same record answers "intl"
        // on channels 0, 2 and 5, "cn" on 3 and 4, and "beta" on 7.
        Channel(channel);
        EXPECT_EQ(heard.config->getServerConfigRawString(), text) << channel;
    }
}

TEST_F(KivoInitTest, AFallBackHandsOverTheBackupsConfiguration) {
    auto bridge = KivoSDK::shareInstance();
    auto backup = kits::NewKitObject("com.qsk.sdk.QSKPrimaryAppConfigBackup");
    // The listener is to receive the object in the backup's `appConf` field and not the backup
    // itself, so that object is fetched here for comparison.
    auto inner = android::JavaBridge::GetField(backup, "appConf", android::JavaType::Object);
    Answers("onFailback", backup);
    Heard heard;
    Start(bridge, heard);
    EXPECT_TRUE(logs.Contains("KivoSDK Init Failback !"));
    driver->PumpFrames(1);
    ASSERT_EQ(heard.calls, 1);
    EXPECT_EQ(heard.config->GetObject().object, android::ObjectOf(inner));

    // A new script and a fresh `Heard` keep the second run apart from the first. A null backup
    // still calls the listener once, with a record that holds no object.
    Answers("onFailback", android::JavaRef{});
    Heard again;
    Start(bridge, again);
    EXPECT_TRUE(logs.Contains("KivoSDK Init Failback : KivoPrimaryAppConfigBackup is null"));
    driver->PumpFrames(1);
    ASSERT_EQ(again.calls, 1);
    EXPECT_TRUE(again.config->isNull());
}

TEST_F(KivoInitTest, WithoutAListenerNothingChangesOrIsPosted) {
    auto bridge = KivoSDK::shareInstance();
    auto before = std::make_shared<KivoAppConfig>();
    // A known record is stored first so that a replacement would show as a different pointer.
    // Without a listener both notices are logged, but the record stays and nothing is queued.
    KivoSDK::setAppConfig(before);
    for (const char* method : {"onInitialized", "onFailback"}) {
        Answers(method, kits::MakeAppConfig("x"));
        bridge->initialize("server_config", nullptr);
        EXPECT_EQ(KivoSDK::appConfig(), before);
        EXPECT_EQ(KivoSDK::QueuedCount(), 0u);
    }
    EXPECT_TRUE(logs.Contains("KivoSDK Init Finish !"));
    EXPECT_TRUE(logs.Contains("KivoSDK Init Failback !"));
}

// The kit answers on its own thread, as it does unscripted.
TEST_F(KivoInitTest, QuickLoginPairsReachTheCallerOnTheMainThread) {
    auto bridge = KivoSDK::shareInstance();
    std::optional<KivoException> exception;
    std::optional<KivoSession> session;
    std::thread::id thread;
    auto listener = [&](KivoException e, KivoSession s) {
        exception = e;
        session = s;
        thread = std::this_thread::get_id();
    };
    bridge->quickLogin(listener);
    EXPECT_TRUE(logs.Contains("call quick Login"));
    // The answer comes from another thread at no fixed time, so frames are pumped until the
    // session is set, up to a limit.
    ASSERT_TRUE(driver->PumpUntil([&] { return session.has_value(); }, 300));
    EXPECT_EQ(thread, std::this_thread::get_id());
    EXPECT_TRUE(logs.Contains("quick Login success"));
    // On success the exception record holds no object; isNone and isOccurred both answer true for
    // it, and its text is "KivoException: null".
    EXPECT_TRUE(exception->isNull());
    EXPECT_TRUE(exception->isNone());
    EXPECT_TRUE(exception->isOccurred());
    EXPECT_EQ(exception->ToString(), "KivoException: null");
    EXPECT_FALSE(session->isNull());
    EXPECT_EQ(KivoCall::Text(session->Call("getUserId", android::JavaType::String)),
              kits::DefaultGuestUserId);

    // The four fields come back below as the code, the readable code, the underlying exception
    // (missing here) and the text.
    kits::ExceptionFields failed{"5", "E-5", std::nullopt, ""};
    auto kitException = kits::MakeException(failed);
    KitFake::Script(kits::CoreClass, "quickLogin",
                    Answer::Call("OnError", {kitException}, {kits::ExceptionClass}).On(Where::Kit));
    // Without this reset the session left by the first login would end the wait at once, before
    // the error had arrived.
    session.reset();
    bridge->quickLogin(listener);
    ASSERT_TRUE(driver->PumpUntil([&] { return session.has_value(); }, 300));
    EXPECT_TRUE(logs.Contains("quick Login error"));
    EXPECT_EQ(exception->GetObject().object, android::ObjectOf(kitException));
    EXPECT_FALSE(exception->isNone());
    EXPECT_EQ(exception->getCode(), "5");
    EXPECT_EQ(exception->getReadableUniqueCode(), "E-5");
    EXPECT_TRUE(exception->getUnderlyingException().isNull());
    EXPECT_EQ(exception->ToString(), "");
    // The error notice carries only an exception, yet the listener still gets a session record,
    // one without an object. That is why waiting for the session also works when the login fails.
    EXPECT_TRUE(session->isNull());
}

TEST_F(KivoInitTest, ARecordWithoutExceptionAnswersItsCustomCode) {
    KivoException none;
    // With no kit exception and no custom code there is no code at all; once set, the custom code
    // is what getCode returns.
    EXPECT_FALSE(none.getCode());
    none.setCode("token");
    EXPECT_EQ(none.getCode(), "token");
    EXPECT_EQ(none.getReadableUniqueCode(), "");
    EXPECT_TRUE(none.getUnderlyingException().isNull());
    // A record around a kit exception keeps the custom code without reporting it.
    KivoException held(kits::MakeException({"7", "R", std::string("911"), ""}));
    held.setCode("mine");
    EXPECT_EQ(held.getCode(), "7");
    // The third field, "911", is the code of the underlying exception, which is reached through a
    // record of its own.
    EXPECT_EQ(held.getUnderlyingException().getCode(), "911");
}

}  // namespace
}  // namespace publishertest
