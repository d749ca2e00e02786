// The native utilities: tokens and the Huawei player answered at once on the
// plug-in's thread, and the plain pass-through calls.
#include <array>
#include <optional>

#include "KivoServicesFixture.h"
#include "platform/kits/KitCatalogue.h"
#include "publisher/KivoNativeClasses.h"
#include "publisher/KivoSDKDefaultConfig.h"
#include "publisher/KivoSDKUtils.h"

namespace publishertest {
namespace {

using kits::Answer;
using kits::KitFake;
using kits::Where;
using Text = std::optional<std::string>;
namespace Names = KivoNativeClasses;

// Checks the native utilities against scripted plug-in classes: which Java method is called, with
// which arguments and listener interface, and what the caller's callback hears. Token and player
// answers are delivered directly on the plug-in's thread, so callbacks record their thread and the
// queue length, and tests call `WaitIdle` before reading what was captured. Share callbacks run
// before the call returns and need no wait. The proxies for the remaining interfaces are invoked
// by hand. Scripts stay until replaced or removed, and the journal is cleared wherever a loop
// repeats a call that `Only` looks up.
class KivoUtilsTest : public KivoServicesFixture {
protected:
    // Where and when a listener heard its answer.
    struct Moment {
        std::string thread;
        // Starts at a number no test expects, so a moment that was never recorded cannot pass for
        // an empty queue.
        size_t queued = 99;
    };
    // Has to be called inside the listener, since it reports the thread and queue length of the
    // moment it runs.
    static Moment Now() { return {android::ThreadLabel(), KivoSDK::QueuedCount()}; }
    std::shared_ptr<KivoSDKUtils> utils = KivoSDKUtils::shareInstance();
};

// Scripts are filed under the class name. If the product's names and the fake's drifted apart, a
// script would no longer meet the call it was written for, so this test pins them together.
TEST_F(KivoUtilsTest, TheProductNamesTheFakesPluginClasses) {
    EXPECT_EQ(Names::KivoSDKUtils, kits::KivoSDKUtilsClass);
    EXPECT_EQ(Names::KivoNativeUtils, kits::KivoNativeUtilsClass);
    EXPECT_EQ(Names::HuaweiSDKWrap, kits::HuaweiSDKWrapClass);
    EXPECT_EQ(Names::IncidentManager, kits::IncidentManagerClass);
    EXPECT_EQ(Names::QVHCompactDefaultProxy, kits::QVHCompactDefaultProxyClass);
    EXPECT_TRUE(kits::FindKitClass(Names::PhotoSelectorHelper));
    EXPECT_TRUE(utils->mUtilsClass);
    EXPECT_TRUE(utils->mNativeUtilsClass);
}

TEST_F(KivoUtilsTest, TheGoogleTokenReachesTheListenerOnThePluginThreadBeforeAnythingIsQueued) {
    KitFake::Script(
        Names::KivoNativeUtils, "fetchGoogleToken",
        Answer::Call("onComplete", {true, Str("g1")}, {"boolean", "java.lang.String"}).On(Where::Plugin));
    std::optional<std::pair<bool, std::string>> heard;
    Moment at;
    // The callback writes to locals by reference from the plug-in's thread; the wait that follows
    // keeps them alive and makes them readable.
    utils->FetchGooglePlayToken([&](bool succeed, std::string token) {
        heard.emplace(succeed, token);
        at = Now();
    });
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    const auto call = Only(Names::KivoNativeUtils, "fetchGoogleToken");
    EXPECT_EQ(call.objectId, 0u);
    ASSERT_EQ(call.args.size(), 1u);
    ASSERT_TRUE(ProxyIn(call.args[0]));
    // The dollar sign is Java's binary name for a nested interface, which is the form a proxy's
    // interface name takes here.
    EXPECT_EQ(ProxyIn(call.args[0])->InterfaceName(), Names::KivoNativeUtils + "$GoogleAccountTokenListener");
    ASSERT_TRUE(heard);
    EXPECT_EQ(*heard, std::make_pair(true, std::string("g1")));
    EXPECT_EQ(at.thread, "plugin");
    // Zero while the callback was running shows that the answer did not go through the main-thread
    // queue, unlike the translator's answers.
    EXPECT_EQ(at.queued, 0u);

    // Unscripted, the fake fails with a null token, which reads as empty text.
    KitFake::Unscript(Names::KivoNativeUtils, "fetchGoogleToken");
    // Emptied so that the second answer cannot be confused with the first, which would otherwise
    // still satisfy the check that something was heard.
    heard.reset();
    utils->FetchGooglePlayToken([&](bool succeed, std::string token) { heard.emplace(succeed, token); });
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    ASSERT_TRUE(heard);
    EXPECT_EQ(*heard, std::make_pair(false, std::string()));
}

// Success carries both texts with code 0; an error carries the kit's code, here 7, and leaves both
// texts absent instead of empty.
TEST_F(KivoUtilsTest, TheHuaweiTokenAsksTheWrapsInstanceAndHearsBothOutcomes) {
    struct Heard {
        bool succeed = false;
        Text token, name;
        int32_t code = -99;
        Moment at;
    };
    const struct {
        Answer answer;
        bool succeed;
        Text token, name;
        int32_t code;
    } cases[] = {
        {Answer::Call("onSuccess", {Str("h1"), Str("Ann")}, {"java.lang.String", "java.lang.String"}), true,
         "h1", "Ann", 0},
        {Answer::Call("onError", {int32_t{7}}, {"int"}), false, std::nullopt, std::nullopt, 7},
    };
    for (const auto& c : cases) {
        // `Only` and `MethodsOf` look at the whole journal, so the first round's calls must be
        // gone before the second round is checked.
        android::JavaJournal::Clear();
        // The table is const, so the thread is set on a copy of its answer.
        auto answer = c.answer;
        KitFake::Script(Names::HuaweiSDKWrap, "signIn", answer.On(Where::Plugin));
        std::optional<Heard> heard;
        utils->FetchHuaweiToken([&](bool succeed, Text token, Text name, int32_t code) {
            heard = Heard{succeed, token, name, code, Now()};
        });
        ASSERT_TRUE(android::JavaThreads::WaitIdle());
        // The exact order matters: the wrap's instance is fetched first, and `signIn` follows it.
        EXPECT_EQ(MethodsOf({Names::HuaweiSDKWrap}),
                  (std::vector<std::string>{"static getInstance", "signIn"}));
        auto proxy = ProxyIn(Only(Names::HuaweiSDKWrap, "signIn").args.at(0));
        ASSERT_TRUE(proxy);
        EXPECT_EQ(proxy->InterfaceName(), Names::HuaweiSDKWrap + "$HuaweiLoginListener");
        ASSERT_TRUE(heard);
        EXPECT_EQ(heard->succeed, c.succeed);
        EXPECT_EQ(heard->token, c.token);
        EXPECT_EQ(heard->name, c.name);
        EXPECT_EQ(heard->code, c.code);
        EXPECT_EQ(heard->at.thread, "plugin");
        EXPECT_EQ(heard->at.queued, 0u);
    }
}

// All nine texts differ, so two parameters swapped on the way to the callback would show up in the
// comparison.
TEST_F(KivoUtilsTest, TheHuaweiPlayerHandsOverItsNineTextsInTheNoticesOrder) {
    const std::array<const char*, 9> texts = {"open", "access", "Ann",   "sign", "ts1",
                                              "12",   "pid",    "union", "osign"};
    std::vector<android::JavaValue> args;
    for (const char* t : texts) args.push_back(Str(t));
    // One call is answered twice, first with success and then with an error, so the same listener
    // has to handle both, in that order.
    KitFake::Script(Names::HuaweiSDKWrap, "getGamePlayer",
                    Answer::Call("onSuccess", args, std::vector<std::string>(9, "java.lang.String"))
                        .Then("onError", {int32_t{3}}, {"int"})
                        .On(Where::Plugin));
    std::vector<std::pair<bool, std::vector<Text>>> heard;
    std::vector<std::string> threads;
    utils->HuaweiGetPlayer(
        [&](bool ok, Text a, Text b, Text c, Text d, Text e, Text f, Text g, Text h, Text i) {
            heard.emplace_back(ok, std::vector<Text>{a, b, c, d, e, f, g, h, i});
            threads.push_back(android::ThreadLabel());
        });
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    EXPECT_EQ(MethodsOf({Names::HuaweiSDKWrap}),
              (std::vector<std::string>{"static getInstance", "getGamePlayer"}));
    EXPECT_EQ(ProxyIn(Only(Names::HuaweiSDKWrap, "getGamePlayer").args.at(0))->InterfaceName(),
              Names::HuaweiSDKWrap + "$HuaweiGetGamePlayerListener");
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_TRUE(heard[0].first);
    EXPECT_EQ(heard[0].second, std::vector<Text>(texts.begin(), texts.end()));
    EXPECT_FALSE(heard[1].first);
    // On an error the callback still takes nine text parameters, and all nine are absent.
    EXPECT_EQ(heard[1].second, std::vector<Text>(9));
    EXPECT_EQ(threads, (std::vector<std::string>{"plugin", "plugin"}));
    EXPECT_EQ(KivoSDK::QueuedCount(), 0u);
}

TEST_F(KivoUtilsTest, PlainUtilitiesAnswerThePluginsAnswersUnchanged) {
    KitFake::Script(Names::KivoSDKUtils, "wakeUpApp", Answer::Value(true));
    KitFake::Script(Names::KivoSDKUtils, "FormatPrice", Answer::Value(Str("US$4.99")));
    EXPECT_TRUE(utils->wakeUpApp("app://x"));
    EXPECT_EQ(utils->FormatPrice("4.99"), "US$4.99");
    // Looked up before the second `wakeUpApp` call below, because `Only` expects a single matching
    // record.
    EXPECT_EQ(Only(Names::KivoSDKUtils, "wakeUpApp").args, std::vector<android::JavaValue>{Str("app://x")});
    EXPECT_EQ(Only(Names::KivoSDKUtils, "FormatPrice").args, std::vector<android::JavaValue>{Str("4.99")});
    // Replaces the earlier script; the changed result shows that the plug-in's answer is returned
    // and not a constant.
    KitFake::Script(Names::KivoSDKUtils, "wakeUpApp", Answer::Value(false));
    EXPECT_FALSE(utils->wakeUpApp("app://y"));
}

// The plug-in reports nothing back, so even a share that fails is heard as done.
TEST_F(KivoUtilsTest, SharingReportsTrueBeforeReturningWhateverTheSheetDid) {
    // The first round leaves the share calls unscripted, the second makes both throw; the callback
    // must hear true in each.
    for (bool fails : {false, true}) {
        android::JavaJournal::Clear();
        if (fails) {
            KitFake::Script(Names::KivoSDKUtils, "ShareMore",
                            Answer::Throw("java.lang.IllegalStateException", "x"));
            KitFake::Script(Names::KivoSDKUtils, "ShareText",
                            Answer::Throw("java.lang.IllegalStateException", "x"));
        }
        std::vector<bool> heard;
        utils->ShareMore("T", "M", "/pic.png", [&](bool ok) { heard.push_back(ok); });
        // Read with no wait in between, so the callback must have run before `ShareMore` returned.
        EXPECT_EQ(heard, std::vector<bool>{true});
        utils->ShareText("T2", "M2", [&](bool ok) { heard.push_back(ok); });
        EXPECT_EQ(heard, (std::vector<bool>{true, true}));
        // The arguments are checked in the failing round too: the call did reach the plug-in
        // before it threw.
        EXPECT_EQ(Only(Names::KivoSDKUtils, "ShareMore").args,
                  (std::vector<android::JavaValue>{Str("T"), Str("M"), Str("/pic.png")}));
        EXPECT_EQ(Only(Names::KivoSDKUtils, "ShareText").args,
                  (std::vector<android::JavaValue>{Str("T2"), Str("M2")}));
        EXPECT_EQ(KivoSDK::QueuedCount(), 0u);
    }
}

TEST_F(KivoUtilsTest, TheUnusedPluginProxiesAnswerAsTheirInterfacesSay) {
    std::vector<std::pair<bool, std::string>> tokens;
    // No utility call is involved here: the proxy is built directly and then invoked with a method
    // name, arguments and parameter types, as Java would call it.
    auto token = KivoSDKUtils::TokenListener([&](bool ok, std::string t) { tokens.emplace_back(ok, t); });
    EXPECT_EQ(token->InterfaceName(), Names::KivoSDKUtils + "$TokenListener");
    token->Invoke({"onComplete", {true, Str("t1")}, {"boolean", "java.lang.String"}});
    EXPECT_EQ(tokens, (std::vector<std::pair<bool, std::string>>{{true, "t1"}}));

    std::vector<bool> sure;
    auto box = KivoSDKUtils::MsgBoxReturnListener([&](bool s) { sure.push_back(s); });
    EXPECT_EQ(box->InterfaceName(), Names::KivoSDKUtils + "$MsgBoxReturnListener");
    box->Invoke({"onComplete", {false}, {"boolean"}});
    // Both values are sent so that a listener fixed to one answer would fail.
    box->Invoke({"onComplete", {true}, {"boolean"}});
    EXPECT_EQ(sure, (std::vector<bool>{false, true}));

    struct WeChat {
        bool succeed;
        Text code;
        bool installed;
        // The defaulted comparison lets the three outcomes be checked as one vector, order
        // included.
        bool operator==(const WeChat&) const = default;
    };
    std::vector<WeChat> heard;
    auto wechat = KivoSDKUtils::WeChatLoginListener([&](bool ok, Text code, bool installed) {
        heard.push_back({ok, code, installed});
    });
    EXPECT_EQ(wechat->InterfaceName(), Names::WeChatLogin + "$WeChatLoginListener");
    wechat->Invoke({"onSuccess", {Str("wx")}, {"java.lang.String"}});
    wechat->Invoke({"onError", {}, {}});
    wechat->Invoke({"onUninstall", {}, {}});
    // Only success carries a code. An ordinary error still counts the app as installed;
    // `onUninstall` is the one outcome that reports it as not installed.
    EXPECT_EQ(heard, (std::vector<WeChat>{
                         {true, "wx", true}, {false, std::nullopt, true}, {false, std::nullopt, false}}));
    EXPECT_EQ(KivoSDK::QueuedCount(), 0u);
}

TEST_F(KivoUtilsTest, TheDefaultConfigurationHoldsPlaceholders) {
    const KivoSDKDefaultConfig config;
    ASSERT_EQ(config.KivoID.size(), 10u);
    // Checks the form and not the value: ten decimal digits here, fifteen lower-case letters
    // below. The full text is printed if a character falls outside its range.
    for (char c : config.KivoID) EXPECT_TRUE(c >= '0' && c <= '9') << config.KivoID;
    ASSERT_EQ(config.Token.size(), 15u);
    for (char c : config.Token) EXPECT_TRUE(c >= 'a' && c <= 'z') << config.Token;
}

}  // namespace
}  // namespace publishertest
