// The publisher adapter's login results: the automatic login and what a
// success sets on the kit, the login and bind outcome tables, platform texts,
// the check-state box, session expiries, and a script that drives the flows
// through the hub and hears each result on its frame.
#include <any>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/ActivityBridge.h"
#include "framework/CommonCShaperCallFun.h"
#include "framework/EventMsgCenter.h"
#include "framework/FrameworkBindings.h"
#include "framework/LogCapture.h"
#include "framework/ServiceSettings.h"
#include "platform/android/FakeActivity.h"
#include "platform/android/JavaJournal.h"
#include "platform/android/JavaProxy.h"
#include "platform/android/JavaThreads.h"
#include "platform/kits/KitCatalogue.h"
#include "platform/kits/KitFake.h"
#include "platform/lua/AnyObject.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/State.h"
#include "publisher/KivoAccountManagementGuideline.h"
#include "publisher/KivoAdvertisementSDK.h"
#include "publisher/KivoLogin.h"
#include "publisher/KivoSDK.h"
#include "publisher/PublisherBindings.h"
#include "services/SDKManager.h"
#include "services/SDKSession.h"
#include "services/ServicesBindings.h"
#include "support/FrameworkFixture.h"
#include "support/KitHarness.h"
#include "KivoHubFixture.h"

namespace servicestest {
namespace {

using android::JavaValue;
using FrameWork::SDKManager;
using FrameWork::SDKMessage;
using FrameWork::SDKMessageType;
using kits::Answer;
using kits::KitFake;

constexpr const char* kGuest = "com.qsk.sdk.accountmanagementguideline.loginscene.QSKGuestLoginScene";

// One message an adapter listener heard.
struct Result {
    // The name the listener was registered under; the message itself does not supply it.
    std::string name;
    SDKMessageType type = SDKMessageType::Null;
    // What it holds depends on the message: text for codes and ids, a wrapped session for a
    // successful login, an int for one kind of session expiry.
    std::any value;

    // Nullopt means that no text came, which the tables keep apart from an empty text. The pointer
    // form of any_cast gives null for another type where the reference form would throw.
    std::optional<std::string> Text() const {
        if (auto* t = std::any_cast<std::string>(&value)) return *t;
        return std::nullopt;
    }
};

// Gathers in `results` what the adapter's four result listeners hear, in order of arrival, so a
// test can check both the content and the frame in which it came.
class KivoLoginResultsTest : public KivoHubFixture {
protected:
    KivoLoginResultsTest() : KivoHubFixture("login") {}
    void SetUp() override {
        KivoHubFixture::SetUp();
        bridge = KivoSDK::shareInstance();
        for (const char* name :
             {"LoginResult", "BindCountResult", "KivoCheckStateResult", "KivoSessionResult"})
            SDKManager::Adapter().AddListener(name, Listen(name));
    }
    void TearDown() override {
        // Lets go of the bridge first, so that this pointer does not keep it alive while the base
        // class resets the hub and the kit's settings.
        bridge.reset();
        KivoHubFixture::TearDown();
    }
    // The callback holds a plain `this`, so it must not run once the fixture is gone; the base
    // TearDown resets the hub before that. A value that is no message, or a null one, is still
    // recorded, with type Null and no value, so that it shows up in the count of results.
    std::shared_ptr<FrameWork::BaseCommonCallFun> Listen(const std::string& name) {
        return std::make_shared<FrameWork::CommonCShaperCallFun>([this, name](const std::any& value) {
            Result r{name};
            if (auto* msg = std::any_cast<std::shared_ptr<SDKMessage>>(&value); msg && *msg) {
                r.type = (*msg)->Type;
                r.value = (*msg)->Value;
            }
            results.push_back(r);
        });
    }
    // The key is derived from the id, "12345" giving "key-12345", so a test can tell whose key
    // arrived.
    static JavaValue Session(const std::string& userId, const char* loginType = "GUEST") {
        kits::SessionFields f;
        f.userId = userId;
        f.accessKey = "key-" + userId;
        f.loginType = loginType;
        return kits::MakeSession(f);
    }
    // The second text differs from the code, "R5" beside "5", so a result that carried the wrong
    // one of the two would fail the comparison.
    static KivoException Failure(const std::string& code, std::optional<std::string> underlying = {}) {
        return KivoException(kits::MakeException({code, "R" + code, std::move(underlying), ""}));
    }
    // Null when the value is no script object or wraps something other than a session; callers
    // assert on it before they read fields.
    static std::shared_ptr<FrameWork::SDKSession> AccountOf(const Result& r) {
        auto* object = std::any_cast<luab::AnyObject>(&r.value);
        return object ? object->As<FrameWork::SDKSession>() : nullptr;
    }

    std::shared_ptr<KivoSDK> bridge;
    std::vector<Result> results;
};

TEST_F(KivoLoginResultsTest, TheAutomaticLoginSetsTheIdsStartsPushAndReportsTheSession) {
    // The character id is the user id read as a whole number. Text that is no number gives 0, and
    // so does one too large for 64 bits: the twenty nines are not clamped to the largest value. A
    // sign is kept.
    const struct {
        const char* userId;
        int64_t charId;
    } rows[] = {{"12345", 12345}, {"abc", 0}, {"99999999999999999999", 0}, {"-8", -8}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.userId);
        results.clear();
        // A start value no row expects, so the rows that end at 0 show that the login really wrote
        // it.
        bridge->setCharID(-1);
        KitFake::Script(kits::CoreClass, "quickLogin",
                        Answer::Call("OnLoggedIn", {Session(row.userId)}, {kits::SessionClass}));
        // Cleared for every row, because the checks below count the calls of this login alone.
        android::JavaJournal::Clear();
        SDKManager::AutoLogin();
        EXPECT_TRUE(android::JavaJournal::Find(kits::CoreClass, "quickLogin").empty());
        Frame();  // the hub's posted action starts the quick login
        EXPECT_EQ(android::JavaJournal::Find(kits::CoreClass, "quickLogin").size(), 1u);
        EXPECT_TRUE(android::JavaJournal::Find(kits::CoreClass, "startup").empty());
        Frame();  // the kit's answer
        // With no server cached the bridge is given 1; the call after the loop shows a cached 42
        // taking its place.
        EXPECT_EQ(bridge->getServerID(), 1);
        EXPECT_EQ(bridge->getCharID(), row.charId);
        EXPECT_EQ(android::JavaJournal::Find(kits::CoreClass, "startup").size(), 1u);
        // Ids and push are set in the frame of the kit's answer, while the listeners hear of the
        // login one frame later.
        EXPECT_TRUE(results.empty());
        Frame();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].name, "LoginResult");
        EXPECT_EQ(results[0].type, SDKMessageType::Success);
        auto account = AccountOf(results[0]);
        ASSERT_TRUE(account);
        EXPECT_EQ(account->ID, row.userId);
        EXPECT_EQ(account->Accesskey, std::string("key-") + row.userId);
        EXPECT_EQ(SDKManager::Adapter().CacheLastLoginType, "GUEST");
    }
    SDKManager::Adapter().CacheServerID = 42;
    // A default exception counts as no failure here. The server id and login type are checked
    // without a frame in between, so both are set inside the call.
    SDKManager::Adapter().OnReLoginFinished(KivoException(), KivoSession(Session("7", "FACEBOOK")));
    EXPECT_EQ(bridge->getServerID(), 42);
    EXPECT_EQ(SDKManager::Adapter().CacheLastLoginType, "FACEBOOK");
}

// A success tells attribution of the account before anything else, and
// starts the payment service over for it last, before the scripts hear.
TEST_F(KivoLoginResultsTest, ASuccessTellsAttributionFirstAndStartsPaymentLast) {
    KitFake::Script(kits::CoreClass, "quickLogin",
                    Answer::Call("OnLoggedIn", {Session("31337")}, {kits::SessionClass}));
    android::JavaJournal::Clear();
    SDKManager::AutoLogin();
    Frame();
    Frame();  // the kit's answer runs the success
    auto attribution = KivoAdvertisementSDK::Instance();
    ASSERT_TRUE(attribution);
    EXPECT_EQ(attribution->mKivoID, "31337");

    // Copied before the next frame, so what is in the list happened before the listeners were
    // told.
    const auto entries = android::JavaJournal::Entries();
    // Gives the position of the first matching call, or -1 when there is none. The result is
    // signed so that the two cannot be confused.
    auto first = [&](const std::string& className, const std::string& method) {
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].className == className && entries[i].method == method) return static_cast<long>(i);
        return -1L;
    };
    const long signUp = first("AppsFlyer", "sendEvent");
    const long serverId = first(kits::CoreClass, "setServerID");
    const long push = first(kits::CoreClass, "startup");
    const long payment = first("com.qsk.sdk.payment.QSKPayment", "<init>");
    const long paymentInit = first("com.qsk.sdk.payment.QSKPayment", "initialize");
    // These have to come before the comparisons: a missing call has position -1, which is less
    // than any real one and would pass as "earlier".
    ASSERT_GE(signUp, 0);
    ASSERT_GE(push, 0);
    ASSERT_GE(payment, 0);
    ASSERT_GE(paymentInit, 0);
    // The order is checked only if this call was journalled at all.
    if (serverId >= 0) {
        EXPECT_LT(signUp, serverId);
    }
    EXPECT_LT(signUp, push);
    EXPECT_LT(push, payment);
    EXPECT_LT(payment, paymentInit);
    EXPECT_TRUE(results.empty());
    Frame();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].type, SDKMessageType::Success);
}

TEST_F(KivoLoginResultsTest, LoginFailuresTakeTheirTypeFromTheCodes) {
    // Code 111303 is a cancel of its own kind. For code 5 the underlying code decides: 911 means a
    // closed account, while another or none leaves a plain error, and the text stays "5"
    // throughout. If the exception or the session is missing, a first login gives TakenFaile; a
    // switch without a session counts as cancelled. The code travels along whenever there is an
    // exception.
    const struct {
        const char* label;
        std::optional<KivoException> exception;
        std::optional<KivoSession> session;
        bool reLogin;
        SDKMessageType type;
        std::optional<std::string> value;
    } rows[] = {
        {"111303", Failure("111303"), KivoSession(), false, SDKMessageType::MulCancel, "111303"},
        {"5 over 911", Failure("5", "911"), KivoSession(), false, SDKMessageType::AccountClosed, "5"},
        {"5 alone", Failure("5"), KivoSession(), true, SDKMessageType::Error, "5"},
        {"5 over 12", Failure("5", "12"), KivoSession(), false, SDKMessageType::Error, "5"},
        {"no exception", std::nullopt, KivoSession(), false, SDKMessageType::TakenFaile, std::nullopt},
        {"no session", Failure("8"), std::nullopt, false, SDKMessageType::TakenFaile, "8"},
        {"switch, nothing", std::nullopt, std::nullopt, true, SDKMessageType::Cancel, std::nullopt},
        {"switch, custom code",
         [] {
             // Built by hand and not from a kit object, to show that a code set this way reaches
             // the listener too.
             KivoException e;
             e.setCode("7");
             return e;
         }(),
         std::nullopt, true, SDKMessageType::Cancel, "7"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        results.clear();
        SDKManager::Adapter().OnLoginFinished(row.exception, row.session, row.reLogin);
        EXPECT_TRUE(results.empty());
        // The adapter is called directly, so no kit answer is pending and running the queued fires
        // once is enough.
        FrameWork::EventMsgCenter::Instance().Update();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].name, "LoginResult");
        EXPECT_EQ(results[0].type, row.type);
        EXPECT_EQ(results[0].Text(), row.value);
    }
    // No failure in the table may start push or leave a login type behind.
    EXPECT_TRUE(android::JavaJournal::Find(kits::CoreClass, "startup").empty());
    EXPECT_EQ(SDKManager::Adapter().CacheLastLoginType, "");
}

TEST_F(KivoLoginResultsTest, BindOutcomesFollowTheTable) {
    // The kit's own "no exception" object, beside the default-built one in the "absent id" row;
    // neither carries a failure.
    KivoException none(kits::MakeNoException());
    // An absent id and an empty one take different ways. With an exception object present, an
    // absent id is Faile, while an empty one lets the code decide: 111405 cancels and 222 is an
    // error with its code. A filled id is Faile when the exception is a failure, as with "123",
    // and Success when it is not. Without an exception object, an id gives type Null and no text.
    const struct {
        const char* label;
        std::optional<KivoException> exception;
        std::optional<std::string> kivoid;
        SDKMessageType type;
        std::optional<std::string> value;
    } rows[] = {
        {"other account", Failure("1"), "123", SDKMessageType::Faile, "123"},
        {"absent id", KivoException(), std::nullopt, SDKMessageType::Faile, std::nullopt},
        {"cancelled", Failure("111405"), "", SDKMessageType::Cancel, std::nullopt},
        {"error", Failure("222"), "", SDKMessageType::Error, "222"},
        {"bound", none, "k-1", SDKMessageType::Success, "k-1"},
        {"no exception, no id", std::nullopt, std::nullopt, SDKMessageType::TakenFaile, std::nullopt},
        {"no exception, an id", std::nullopt, "k-2", SDKMessageType::Null, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        results.clear();
        SDKManager::Adapter().OnBindFinished(row.exception, row.kivoid);
        FrameWork::EventMsgCenter::Instance().Update();
        // Even the row that ends as Null sends one message, so a script waiting for the outcome is
        // always answered.
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].name, "BindCountResult");
        EXPECT_EQ(results[0].type, row.type);
        EXPECT_EQ(results[0].Text(), row.value);
    }
}

TEST_F(KivoLoginResultsTest, PlatformTextsChooseTheOperationAndOthersStartNothing) {
    android::JavaJournal::Clear();
    // "guest" is in this list alone: binding ignores it, but switching to it starts the guest
    // scene, as shown further down.
    for (const char* type : {"vk", "guest", "qskaccount", "all_type", ""})
        SDKManager::Adapter().BindThirdAccountPlatform(type);
    for (const char* type : {"vk", "qskaccount", "kivo", ""})
        SDKManager::Adapter().SiwtchToThirdAccountPlatform(type);
    // Lets work on the Java threads end, and the frames after it drain the main-thread queue, so
    // an empty journal does not merely mean that a call is still waiting.
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(android::JavaJournal::Entries().empty());
    EXPECT_TRUE(results.empty());

    // A Huawei sign-in error, answered on the plug-in's thread.
    KitFake::Script(kits::HuaweiSDKWrapClass, "signIn",
                    Answer::Call("onError", {int32_t{7}}, {"int"}).On(kits::Where::Plugin));
    // Both requests run into the same sign-in error 7, but a bind reports it as Error and a switch
    // as Cancel.
    SDKManager::Adapter().BindThirdAccountPlatform("huawei");
    SDKManager::Adapter().SiwtchToThirdAccountPlatform("huawei");
    // The error is posted from the plug-in's thread; without the wait, the update below could run
    // before it is queued.
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    EXPECT_TRUE(results.empty());
    FrameWork::EventMsgCenter::Instance().Update();
    ASSERT_EQ(results.size(), 2u);
    for (const auto& r : results) EXPECT_EQ(r.Text(), "7");
    // The two results may arrive in either order, so they are picked by name.
    const auto bind = results[0].name == "BindCountResult" ? results[0] : results[1];
    const auto login = results[0].name == "LoginResult" ? results[0] : results[1];
    EXPECT_EQ(bind.type, SDKMessageType::Error);
    EXPECT_EQ(login.name, "LoginResult");
    EXPECT_EQ(login.type, SDKMessageType::Cancel);

    // A guest switch goes through the guest scene; its failed check is a
    // cancelled switch with the kit's code.
    results.clear();
    // The check answers with an exception, false and a null candidate.
    KitFake::Script(kGuest, "checkCandidate",
                    Answer::Call("onComplete", {Failure("404").Value(), false, JavaValue{}},
                                 {kits::ExceptionClass, "boolean", "java.lang.Object"}));
    SDKManager::Adapter().SiwtchToThirdAccountPlatform("guest");
    // The check starts inside the switch call itself; only its answer needs frames.
    EXPECT_EQ(android::JavaJournal::Find(kGuest, "checkCandidate").size(), 1u);
    for (int i = 0; i < 3; ++i) Frame();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].type, SDKMessageType::Cancel);
    EXPECT_EQ(results[0].Text(), "404");
}

TEST_F(KivoLoginResultsTest, TheBoxReportsTheRequestAndRoutesTheLatestAnswer) {
    std::vector<bool> answers;
    // The adapter keeps this function, which refers to a local vector, so the box is cleared
    // before the test ends.
    auto route = [&answers](bool sure) { answers.push_back(sure); };
    auto& adapter = SDKManager::Adapter();
    // True comes back only when a box is asked for while one is there: the first request gives
    // false, the repeat below true, and clearing it false.
    EXPECT_FALSE(SDKManager::SetCheckStateBox(true));
    ASSERT_TRUE(KivoLogin::shareInstance()->getCheckStateBox());
    SDKManager::SetKivoStateBoxResult(true);  // nothing asked yet
    EXPECT_TRUE(answers.empty());

    // Without a valid session a change of account goes ahead at once.
    adapter.CheckStateBox("k-1", AccountState::ChangeAccount, KivoLoginType::GUEST, route);
    EXPECT_EQ(answers, std::vector<bool>{true});
    // Box messages are heard within the call, with no update in between, unlike the login and bind
    // results.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].name, "KivoCheckStateResult");
    EXPECT_EQ(results[0].type, SDKMessageType::Success);

    // From here on there is a valid session, k-1 by Facebook, against which the rows are judged.
    KitFake::Script("com.qsk.sdk.account.QSKSessionManager", "currentSession",
                    Answer::Value(Session("k-1", "FACEBOOK")));
    // A change to the same id and the same type is the current account. If either differs it is a
    // change and carries the id asked for: k-1 as guest, or k-2 by Facebook. Creating an account
    // sends no id, and a state the adapter has no case for comes out as Null.
    const struct {
        const char* kivoid;
        AccountState state;
        KivoLoginType type;
        SDKMessageType expected;
        std::optional<std::string> value;
    } rows[] = {
        {"k-1", AccountState::ChangeAccount, KivoLoginType::FACEBOOK, SDKMessageType::AccountCurrent,
         std::nullopt},
        {"k-1", AccountState::ChangeAccount, KivoLoginType::GUEST, SDKMessageType::AccountChange, "k-1"},
        {"k-2", AccountState::ChangeAccount, KivoLoginType::FACEBOOK, SDKMessageType::AccountChange, "k-2"},
        {"k-3", AccountState::CreateAccount, KivoLoginType::FACEBOOK, SDKMessageType::AccountCreate,
         std::nullopt},
        {"k-4", static_cast<AccountState>(5), KivoLoginType::FACEBOOK, SDKMessageType::Null, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kivoid);
        results.clear();
        answers.clear();
        adapter.CheckStateBox(row.kivoid, row.state, row.type, route);
        // With a valid session the route is not called yet; it waits for the answer from the box.
        EXPECT_TRUE(answers.empty());
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].type, row.expected);
        EXPECT_EQ(results[0].Text(), row.value);
    }
    // The route stays with the latest question until the box is cleared.
    std::vector<bool> first;
    adapter.CheckStateBox("k-5", AccountState::CreateAccount, KivoLoginType::GUEST,
                          [&first](bool sure) { first.push_back(sure); });
    // Asked before k-5 got its answer, so this route takes the place of the first one.
    adapter.CheckStateBox("k-6", AccountState::CreateAccount, KivoLoginType::GUEST, route);
    answers.clear();
    SDKManager::SetKivoStateBoxResult(false);
    // An answer does not use the route up: this second one reaches it as well.
    SDKManager::SetKivoStateBoxResult(true);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    EXPECT_TRUE(SDKManager::SetCheckStateBox(true));
    EXPECT_FALSE(SDKManager::SetCheckStateBox(false));
    EXPECT_FALSE(KivoLogin::shareInstance()->getCheckStateBox());
    // With the box cleared the answer goes nowhere, and the count stays at two.
    SDKManager::SetKivoStateBoxResult(true);
    EXPECT_EQ(answers.size(), 2u);
}

TEST_F(KivoLoginResultsTest, TheInitStepInstallsTheExpiryDelegateFirstAndExpiriesCarryTheLoginType) {
    KitFake::Script(kits::CoreClass, "initialize",
                    Answer::Call("onInitialized", {kits::MakeAppConfig(""), kits::MakeTime(1704067200)},
                                 {"com.qsk.sdk.QSKAppConfig", "com.qsk.sdk.QSKEasternStandardTime"}));
    // Notes, whenever the loaded configuration is announced, how many login delegates had been set
    // by then. A single entry of 1 means that the delegate was in place before the one
    // announcement.
    std::vector<size_t> delegatesWhenLoaded;
    // Added before the init step starts, so the announcement cannot be missed.
    SDKManager::Adapter().AddListener(
        "LoadConfigResult", std::make_shared<FrameWork::CommonCShaperCallFun>([&](const std::any&) {
            delegatesWhenLoaded.push_back(
                android::JavaJournal::Find(kits::CoreClass, "setLoginDelegate").size());
        }));
    SDKManager::InitKivoSDK();
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(delegatesWhenLoaded, std::vector<size_t>{1});
    const auto core = android::JavaJournal::Find(kits::CoreClass, "setLoginDelegate");
    ASSERT_EQ(core.size(), 1u);
    EXPECT_EQ(android::JavaJournal::Find(KivoAccountManagementGuideline::GuidelineClassName,
                                         "setAccountManagementGuidelineDelegate")
                  .size(),
              1u);
    // The journal keeps the arguments of the call, and the first is the proxy handed to the kit.
    // Calling it stands in for the kit reporting an expiry.
    auto delegate = std::dynamic_pointer_cast<android::JavaProxy>(android::ObjectOf(core[0].args[0]));
    ASSERT_TRUE(delegate);
    results.clear();
    // Two expiries in a row, the second with a null session. They are worked off one a frame, so
    // the login type can be checked after each.
    delegate->Invoke({"onSessionExpired", {Session("k-9", "FACEBOOK")}, {kits::SessionClass}});
    delegate->Invoke({"onSessionExpired", {android::JavaRef{}}, {kits::SessionClass}});
    Frame();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].name, "KivoSessionResult");
    EXPECT_EQ(results[0].type, SDKMessageType::Null);
    // An expiry with a session sends an int.
    EXPECT_EQ(std::any_cast<int>(results[0].value), 5);
    EXPECT_EQ(SDKManager::Adapter().CacheLastLoginType, "FACEBOOK");
    Frame();
    ASSERT_EQ(results.size(), 2u);
    // An expiry without a session sends an empty text, not an absent one, and clears the cached
    // login type.
    EXPECT_EQ(results[1].Text(), "");
    EXPECT_EQ(SDKManager::Adapter().CacheLastLoginType, "");
}

// The script of the kit-test harness: it asks for the automatic login, a
// guest login through the box and a Huawei bind, answers the box, and hears
// each result on its frame; a failing listener does not stop the others.
TEST_F(KivoLoginResultsTest, AScriptLogsInBindsAndAnswersTheBox) {
    config->KivoSDKMode = true;
    luab::State state;
    // All bindings and the harness have to be registered before the script runs, since it requires
    // the harness and names the hub in its first steps.
    luab::RegisterHostBindings(state);
    FrameWork::RegisterFrameworkBindings(state);
    RegisterPublisherBindings(state);
    FrameWork::RegisterServicesBindings(state);
    testsupport::PreloadKitHarness(state);
    // The kit's answers are scripted first, then the listeners are added, and only then do the
    // logins start. The guest check finds no account and offers "g-lua", so the box is asked about
    // creating one; its listener says yes from inside the callback, which lets the creation go on.
    // The faulty listener stands between the login and bind listeners. The login line ends in
    // whether the listener got its own owner table.
    state.DoString(R"(
        local kit = require("kitharness")
        local exc, ses = "com.qsk.sdk.QSKException", "com.qsk.sdk.account.QSKSession"
        local guest = "com.qsk.sdk.accountmanagementguideline.loginscene.QSKGuestLoginScene"
        kit.script("com.qsk.sdk.QSKSDK", "quickLogin", {calls = {{method = "OnLoggedIn",
            args = {kit.session{userId = "12345", accessKey = "LUA-AUTO-KEY"}}, types = {ses}}}})
        kit.script(guest, "checkCandidate", {calls = {{method = "onComplete",
            args = {kit.noException(), false, "g-lua"}, types = {exc, "boolean", "java.lang.Object"}}}})
        kit.script(guest, "createAndLogin", {calls = {{method = "onComplete",
            args = {kit.noException(), kit.session{userId = "g-lua", accessKey = "LUA-GUEST-KEY"}},
            types = {exc, ses}}}})
        kit.script("com.tovira.lumara.plugin.HuaweiSDKWrap", "signIn",
            {calls = {{method = "onError", args = {7}, types = {"int"}}}, on = "plugin"})
        -- The store a login starts stays silent here, so only the login
        -- flows' answers take their turns in the main-thread queue.
        kit.script("com.qsk.sdk.payment.QSKPayment", "initialize", {value = kit.null})
        heard, threads = {}, {}
        local owner = {}
        local SDK = FrameWork.SDKManager
        SDK.AddLoginResultListener(function(self, result, value)
            heard[#heard + 1] = "login " .. result .. " " .. value.ID .. " " .. tostring(self == owner)
        end, owner)
        SDK.AddLoginResultListener(function() error("a faulty listener") end, owner)
        SDK.AddBindAccountResultListener(function(self, result, value)
            heard[#heard + 1] = "bind " .. result .. " " .. tostring(value)
        end, owner)
        SDK.AddCheckStateResultListener(function(self, result, value)
            heard[#heard + 1] = "box " .. result
            SDK.SetKivoStateBoxResult(true)
        end, owner)
        SDK.SetCheckStateBox(true)
        SDK.AutoLogin()
        SDK.SwitchThirdAccount("guest")
        SDK.BindThirdAccount("huawei")
    )");
    // The Huawei error comes from another thread and has to be queued before the first frame, or
    // "bind Error 7" could land in a later one.
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    // Reads the script's list afresh on every call; Lua counts from 1, so the loop does too.
    auto heard = [&] {
        std::vector<std::string> lines;
        const int64_t n = state.DoString("return #heard")[0].AsInteger();
        for (int64_t i = 1; i <= n; ++i)
            lines.push_back(state.DoString("return heard[" + std::to_string(i) + "]")[0].AsString());
        return lines;
    };
    std::vector<std::string> expected;
    // The three flows share the main-thread queue and advance in turns, so their results are
    // spread over six frames. A null line means that the list must not grow in that frame.
    const struct {
        const char* line;  // what this frame adds, if anything
    } frames[] = {
        {"bind Error 7"},              // the plug-in's failure, through the main-thread fires
        {"box AccountCreate"},         // the guest check's answer asks the box
        {nullptr},                     // the quick login's answer: the message waits a frame
        {"login Success 12345 true"},  // and the scene's creation answer arrives
        {nullptr},                     // the wrapper's own post
        {"login Success g-lua true"},
    };
    for (const auto& f : frames) {
        Frame();
        if (f.line) expected.push_back(f.line);
        // Compares the whole list, so a line that comes early, late or twice fails in the very
        // frame where it happens.
        EXPECT_EQ(heard(), expected);
    }
    // Some further frames, to catch a result that is delivered again after the flows have ended.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(heard(), expected);
    // The guest login came last, and "g-lua" is no number, so its 0 has replaced the 12345 of the
    // automatic login.
    EXPECT_EQ(bridge->getCharID(), 0);
    // The access keys of both sessions passed through the hub and the script, but neither may
    // appear in a captured log line.
    for (const auto& l : logs.Lines())
        for (const char* secret : {"LUA-AUTO-KEY", "LUA-GUEST-KEY"})
            EXPECT_EQ(l.text.find(secret), std::string::npos) << l.text;
}

}  // namespace
}  // namespace servicestest
