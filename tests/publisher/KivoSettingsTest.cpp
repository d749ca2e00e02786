// The bridge's plain kit settings and small operations, each one kit call,
// and its behaviour over a kit that is missing or answers null.
#include <functional>

#include "KivoBridgeFixture.h"
#include "platform/android/JavaBridge.h"
#include "platform/android/JavaBuiltins.h"
#include "platform/host/Preferences.h"
#include "platform/kits/KitCatalogue.h"
#include "platform/kits/KitFake.h"
#include "publisher/KivoPushNotification.h"

namespace publishertest {
namespace {

// Drives the KivoSDK bridge over a fake kit and judges it by the journal of Java calls, the
// captured log and the host's preferences. The settings test clears the journal before each table
// row, makes one bridge call and hands the recorded arguments to that row's check. The missing-kit
// test empties the class table before it builds a bridge of its own, so the absent core is what
// each later call meets. The last test skips the bridge and tries the wrapper conversions with
// null input.
class KivoSettingsTest : public KivoBridgeFixture {};

TEST_F(KivoSettingsTest, EachPlainSettingMakesItsOneCoreCall) {
    auto bridge = KivoSDK::shareInstance();
    using android::JavaValue;
    const auto boxed = [](bool flag) { return android::ObjectOf(android::BoxBoolean(flag)) != nullptr; };
    // The flag checks call booleanValue on a boxed argument, so the test stops here if boxing
    // yields no object.
    ASSERT_TRUE(boxed(true));
    struct Case {
        const char* method;
        std::function<void()> call;
        std::function<void(const std::vector<JavaValue>&)> check;
    };
    // The returned check keeps only the pointer, so the expected text must outlive it, as a string
    // literal does.
    const auto text = [](const char* expected) {
        return [expected](const std::vector<JavaValue>& a) {
            EXPECT_EQ(a.at(0), JavaValue(std::string(expected)));
        };
    };
    // Takes the last argument, whatever stands before it, and unboxes it with a further Java call.
    // That call comes after the row's journal has been counted.
    const auto flag = [](bool expected) {
        return [expected](const std::vector<JavaValue>& a) {
            EXPECT_EQ(KivoCall::Flag(
                          android::JavaBridge::CallMethod(a.back(), "booleanValue", android::JavaType::Bool)),
                      expected);
        };
    };
    const auto constant = [](const char* cls, const char* name) {
        return [cls, name](const std::vector<JavaValue>& a) {
            EXPECT_EQ(a.at(0), kits::EnumConstant(cls, name));
        };
    };
    // The rows capture bridge by reference and run later in the loop, so both must stay in this
    // scope. Rows with an empty check test only that the kit call was made once.
    const Case cases[] = {
        {"setAppId", [&] { bridge->setAppId("app-1"); }, text("app-1")},
        {"setGameId", [&] { bridge->setGameId("g-1"); }, text("g-1")},
        {"setGCMSenderId", [&] { bridge->setGCMSenderId("s-1"); }, text("s-1")},
        {"setSwitchHttps", [&] { bridge->setSwitchHttps(true); }, flag(true)},
        {"setChinaMainland", [&] { bridge->setChinaMainland(false); }, flag(false)},
        {"setUseExternalStorage", [&] { bridge->setUseExternalStorage(true); }, flag(true)},
        {"setPushMessageCustomHandle", [&] { bridge->setPushMessageCustomHandle(true); }, flag(true)},
        {"setDataCenter", [&] { bridge->setDataCenter(KivoSDKConstant::KivoIDC::EU); },
         constant(kits::IdcClass, "EU")},
        {"setRegionalCenter", [&] { bridge->setRegionalCenter(KivoSDKConstant::KivoIDC::SG); },
         constant(kits::IdcClass, "SG")},
        {"setFamily", [&] { bridge->setFamily(KivoSDKConstant::KivoFamily::VESSRA); },
         constant("com.qsk.sdk.QSKSDKConstant$QSKFamily", "VESSRA")},
        {"setApplication", [&] { bridge->setApplication(); },
         [&](const std::vector<JavaValue>& a) {
             // The caller passes nothing to setApplication; the bridge has to fetch the
             // application from the current activity itself.
             EXPECT_EQ(android::ObjectOf(a.at(0)), activity->Application());
         }},
        {"setEnhancedSecretKey", [&] { bridge->setEnhancedSecretKey("enhanced-key"); }, text("enhanced-key")},
        {"onGameSessionCreated", [&] { bridge->OnGameSessionCreated("sess"); }, text("sess")},
        {"getAppId", [&] { bridge->getAppId(); },
         [](const std::vector<JavaValue>& a) { EXPECT_TRUE(a.empty()); }},
        {"isSwitchHttps", [&] { bridge->isSwitchHttps(); }, [](const std::vector<JavaValue>&) {}},
        {"UDID", [&] { bridge->UDID(); }, [](const std::vector<JavaValue>&) {}},
        {"startup", [] { KivoPushNotification::shareInstance()->initialize(); },
         [](const std::vector<JavaValue>&) {}},
        {"onDestroy", [&] { bridge->onDestroy(); }, [](const std::vector<JavaValue>&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        // Without this the counts below would include the calls of earlier rows.
        android::JavaJournal::Clear();
        c.call();
        const auto calls = Calls(KivoSDK::CoreClassName, c.method);
        ASSERT_EQ(calls.size(), 1u);
        // Counted without a method name, so a setting that makes a second, different kit call
        // fails here even though its own call was found once.
        EXPECT_EQ(KitCalls().size(), 1u);
        c.check(calls[0].args);
    }
    // The key reached the kit as an argument in its row above, but must not show up in the log.
    EXPECT_FALSE(logs.Contains("enhanced-key"));
    // Read after the startup row has run initialize on this same shared instance.
    EXPECT_TRUE(KivoPushNotification::shareInstance()->mNotifiClass);
    EXPECT_TRUE(KivoPushNotification::shareInstance()->mMakerClass);
}

TEST_F(KivoSettingsTest, SupportTypesChangeGameAndPermissions) {
    Channel(2);
    AddAsset("GameConfig", {{"Android", {Entry(10, "B")}}});
    auto bridge = KivoSDK::shareInstance();
    EXPECT_EQ(bridge->supportTypes(),
              (std::vector<std::string>{"guest", "facebook", "kivoaccount", "googleplus"}));
    // The new list replaces the old one: of the four default types none is left beside "line".
    bridge->setSupportTypes({"line"});
    EXPECT_EQ(bridge->supportTypes(), (std::vector<std::string>{"line"}));

    bridge->ChangeGame("X");
    EXPECT_TRUE(logs.Contains("ChangeGame:X"));
    // The new id is stored in the preferences, while the live mGameID keeps "B" from the
    // configured entry.
    EXPECT_EQ(Host().Prefs().GetString("KivoGameID"), "X");
    EXPECT_EQ(bridge->mGameID, "B");  // the entry is chosen by language

    // Drops the calls made so far, so the single permission request below is the one from this
    // step.
    android::JavaJournal::Clear();
    bridge->requestPermissions({"android.permission.CAMERA"});
    const auto asked = Calls("androidx.core.app.ActivityCompat", "requestPermissions");
    ASSERT_EQ(asked.size(), 1u);
    ASSERT_EQ(asked[0].args.size(), 3u);
    EXPECT_EQ(android::ObjectOf(asked[0].args[0]), activity);
    EXPECT_EQ(asked[0].args[1], android::JavaValue(android::JavaStringArray{{"android.permission.CAMERA"}}));
    // The third argument of this Android method is the request code; the bridge passes 10001 as a
    // 32-bit int.
    EXPECT_EQ(asked[0].args[2], android::JavaValue(int32_t{10001}));

    EXPECT_EQ(bridge->getDataCenter(), 0);  // the fake's provider answers its first constant
}

TEST_F(KivoSettingsTest, AMissingKitClassIsOneErrorAndANullCoreNeverCrashes) {
    // Must come before NewBridge, so that the bridge looks for its kit class while none can be
    // found.
    android::JavaBridge::ResetClasses();
    auto bridge = NewBridge();
    // Counted before the calls below, because those log failures of their own. Each line at error
    // level or above has to be the failed class lookup.
    size_t errors = 0;
    for (const auto& l : logs.Lines())
        if (l.level >= spdlog::level::err) {
            ++errors;
            EXPECT_NE(l.text.find("Failed to find"), std::string::npos) << l.text;
        }
    EXPECT_EQ(errors, 1u);
    EXPECT_FALSE(bridge->mTarselObject);
    // Every core call over the absent core is logged and answers empty.
    EXPECT_EQ(bridge->UDID(), "");
    EXPECT_FALSE(bridge->isSwitchHttps());
    bridge->startup();
    bridge->setCharID(3);
    // The id comes back although there is no core to hold it, so the bridge keeps it on its own
    // side.
    EXPECT_EQ(bridge->getCharID(), 3);
    EXPECT_EQ(bridge->getDataCenter(), 0);
    bridge->setUMSTransportSecurityEnabled(true);
    // The callback fails the test if it runs: a login without a kit ends here with no answer, not
    // with an exception.
    bridge->quickLogin([](KivoException, KivoSession) { ADD_FAILURE() << "no kit, no answer"; });
    EXPECT_TRUE(logs.Contains("Failed to call 'UDID'"));
    // The failures show in the captured log but are not counted as host errors.
    EXPECT_EQ(driver->CountLogs(host::LogType::Error), 0u);
}

TEST_F(KivoSettingsTest, ANullBoxedNumberReadsAsZero) {
    auto time = kits::NewKitObject("com.qsk.sdk.QSKEasternStandardTime");
    // The object exists but its method answers a null reference, which unboxing must turn into 0.
    android::ObjectOf(time)->Script("getTimestamp", [](const std::vector<android::JavaValue>&) {
        return android::JavaValue(android::JavaRef{});
    });
    EXPECT_EQ(KivoEasternStandardTime(time).getTimestamp(), 0);
    // A wrapper built without an object reaches 0 by another way: there is nothing to call at all.
    EXPECT_EQ(KivoEasternStandardTime().getTimestamp(), 0);
    EXPECT_TRUE(KivoEasternStandardTime().isNone());
    EXPECT_EQ(KivoObject::ObjectToEnum(android::JavaRef{}), 0);
    // A name the enum does not have gives a wrapper around null.
    EXPECT_TRUE(KivoObject::EnumToObject("NOPE", kits::IdcClass).object == nullptr);
    // An absent map or list becomes an empty reference, not an empty Java collection; the
    // two-element list below shows the filled case.
    EXPECT_FALSE(KivoObject::DicToMap(std::nullopt));
    EXPECT_FALSE(KivoObject::ListToList(std::nullopt));
    auto list = KivoObject::ListToList(std::vector<std::string>{"a", "b"});
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Call("size"), android::JavaValue(int32_t{2}));
}

}  // namespace
}  // namespace publishertest
