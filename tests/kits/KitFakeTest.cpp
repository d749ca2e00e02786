/*
 * Calls the fake kits through JavaBridge as a wrapper would, then checks the answers, the errors,
 * the threads that callbacks arrive on and the records left in JavaJournal. The bridge, the
 * scripted answers, FacebookKit and the journal are all reached through static calls, so the
 * fixture installs fresh state before a test and clears it afterwards. Listener answers are caught
 * by a recorder behind a JavaProxy; where an answer comes from another thread, the test lets
 * JavaThreads go idle before it looks at what was recorded. FacebookKit works differently: its
 * callbacks run when the test calls Frame().
 */
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "platform/android/FakeActivity.h"
#include "platform/android/JavaBridge.h"
#include "platform/android/JavaBuiltins.h"
#include "platform/android/JavaException.h"
#include "platform/android/JavaJournal.h"
#include "platform/android/JavaThreads.h"
#include "platform/kits/FacebookKit.h"
#include "platform/kits/KitCatalogue.h"
#include "platform/kits/KitFake.h"

using namespace android;
using namespace kits;
using namespace std::chrono_literals;

namespace {

// Shared setup for the tests below, with helpers for reading errors as text and for recording
// listener calls.
class Kit : public ::testing::Test {
protected:
    void SetUp() override {
        KitFake::Install();
        activity = FakeActivity::Install("/nonexistent", "/nonexistent.obb");
        // Cleared last, so that nothing recorded during the two installs counts towards tests that
        // expect an exact number of records.
        JavaJournal::Clear();
    }
    // What is reset here is not owned by the fixture object, so a script or record left behind
    // would carry over into the next test of the same process.
    void TearDown() override {
        KitFake::Reset();
        FacebookKit::Reset();
        JavaJournal::Clear();
        JavaBridge::Clear();
        JavaBridge::ResetClasses();
    }

    // Asks the bridge anew on each call. A value kept in a static would outlive the reset done in
    // TearDown.
    static JavaValue Core() { return JavaBridge::CallStatic(CoreClass, "tarsel", JavaType::Object); }

    // Turns a thrown JavaException into its text, so a test can compare class and message in one
    // string. Other exception types are not caught here and fail the test through gtest.
    static std::string ErrorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const JavaException& e) {
            return e.what();
        }
        // Matches none of the expected messages, so a call that wrongly succeeds fails the
        // comparison with a readable reason.
        return "(no exception)";
    }

    // A proxy that records what reaches it, with the thread it came on.
    struct Heard {
        // Guards both vectors, because callbacks push from kit, plug-in and ui threads while the
        // test thread may be asking for the count. Tests index the vectors without the lock, which
        // relies on the deliveries being over by then.
        std::mutex mutex;
        std::condition_variable cv;
        std::vector<ProxyCall> calls;
        // Runs parallel to calls: threads[i] is the label of the thread that delivered calls[i].
        // Both are pushed under one lock, so the indexes stay in step.
        std::vector<std::string> threads;

        std::shared_ptr<JavaProxy> Proxy(const std::string& interfaceName) {
            // The callback holds a plain pointer to this recorder, so the recorder has to outlive
            // the last delivery to the proxy. That is one reason to wait for idle before a Heard
            // goes out of scope.
            return std::make_shared<JavaProxy>(interfaceName,
                                               [this](const ProxyCall& call) -> std::optional<JavaValue> {
                                                   std::lock_guard lock(mutex);
                                                   calls.push_back(call);
                                                   // Read inside the callback, so it names the
                                                   // delivering thread and not the one that created the
                                                   // proxy.
                                                   threads.push_back(ThreadLabel());
                                                   cv.notify_all();
                                                   // An optional that holds an empty value, which is
                                                   // not the same as std::nullopt. Any method name gets
                                                   // this answer and is recorded, so the tests have to
                                                   // check the name themselves.
                                                   return JavaValue{};
                                               });
        }
        // Takes the lock, so it can be called while an answer may still be on its way, as the
        // quickLogin check does.
        size_t Count() {
            std::lock_guard lock(mutex);
            return calls.size();
        }
    };

    std::shared_ptr<FakeActivity> activity;
};

// The kit entry points the wrappers call, by class, member and answer kind.
struct EntryPoint {
    const char* className;
    const char* member;
    // The answer type the catalogue is expected to declare for the member.
    JavaType answer;
};

// Written out by hand and not derived from the catalogue. A loop over the catalogue alone would
// follow a renamed or dropped member without complaint, while an entry here makes that change
// fail. Spell the names as the catalogue does. The list is built on the first call and the
// returned reference stays valid.
const std::vector<EntryPoint>& NamedEntryPoints() {
    static const std::vector<EntryPoint> points = {
        {"com.qsk.sdk.QSKSDK", "initialize", JavaType::Void},
        {"com.qsk.sdk.QSKSDK", "quickLogin", JavaType::Void},
        {"com.qsk.sdk.QSKSDK", "getPreparedAccountManagementGuideline", JavaType::Object},
        {"com.qsk.sdk.QSKSDK", "getPreparedCompliance", JavaType::Object},
        {"com.qsk.sdk.QSKSDK", "getPreparedAgreementSigning", JavaType::Object},
        {"com.qsk.sdk.QSKSDK", "getPreparedTranslator", JavaType::Object},
        {"com.qsk.sdk.QSKSDK", "getAppRating", JavaType::Object},
        {"com.qsk.sdk.QSKSDK", "UDID", JavaType::String},
        {"com.qsk.sdk.QSKSDK", "onGameSessionCreated", JavaType::Void},
        {"com.qsk.sdk.QSKSDK", "setConfigurationProvider", JavaType::Void},
        {"com.qsk.sdk.QSKSDK", "isChinaMainland", JavaType::Bool},
        {"com.qsk.sdk.QSKConfigurationProvider", "setIsOAIDEnabled", JavaType::Void},
        {"com.qsk.sdk.QSKConfigurationProvider", "getDataCenter", JavaType::Object},
        {"com.qsk.sdk.QSKAppConfig", "getRawString", JavaType::String},
        {"com.qsk.sdk.QSKEasternStandardTime", "getTimestamp", JavaType::Object},
        {"com.qsk.sdk.QSKException", "getReadableUniqueCode", JavaType::String},
        {"com.qsk.sdk.bean.QSKCharacter", "setCharId", JavaType::Void},
        {"com.qsk.sdk.bean.QSKServerInfo", "setServerId", JavaType::Void},
        {"com.qsk.sdk.account.QSKSession", "getAccesskey", JavaType::String},
        {"com.qsk.sdk.account.QSKSession", "requestSSOTokenForWeb", JavaType::Void},
        {"com.qsk.sdk.account.QSKSessionManager", "currentSession", JavaType::Object},
        {"com.qsk.sdk.account.bean.QSKGoogleAccountAuthenticationProfile", "setTokenType", JavaType::Void},
        {"com.qsk.sdk.accountmanagementguideline.QSKAccountManagementGuideline", "getAccountBindScene",
         JavaType::Object},
        {"com.qsk.sdk.accountmanagementguideline.loginscene.QSKGuestLoginScene", "createAndLogin",
         JavaType::Void},
        {"com.qsk.sdk.accountmanagementguideline.bindscene.QSKVessraBindingScene", "setBehavior",
         JavaType::Void},
        {"com.qsk.sdk.account.QSKUserBindingProfile", "isHasBound", JavaType::Bool},
        {"com.qsk.sdk.payment.QSKPayment", "getPurchaseLimit", JavaType::Object},
        {"com.qsk.sdk.payment.QSKPayment", "subscribeTo", JavaType::Int},
        {"com.qsk.sdk.payment.bean.QSKGameItem", "getFreePoints", JavaType::Object},
        {"com.qsk.sdk.payment.bean.QSKGameItemPrice", "getOriginalAmount", JavaType::Double},
        {"com.qsk.sdk.payment.bean.QSKGameItemPurchase", "getThirdPlatformCurrencyPrice", JavaType::String},
        {"com.qsk.sdk.agreementsigning.QSKAgreementSigningFile", "getLocalizedActionSign", JavaType::String},
        {"com.qsk.sdk.agreementsigning.QSKAgreement", "getInnerVersion", JavaType::Int},
        {"com.qsk.sdk.compliance.QSKCompliance", "showRealNameVerificationPanel", JavaType::Void},
        {"com.qsk.sdk.compliance.QSKDurationRestrictionText", "stagedOf", JavaType::String},
        {"com.qsk.sdk.compliance.QSKPurchaseRestrictionText", "restrciedOf", JavaType::String},
        {"com.qsk.sdk.realname.bean.QSKRealNameVerificationAppearance", "setHeaderBackgroundColor",
         JavaType::Void},
        {"com.qsk.sdk.translate.QSKTranslationSet", "getByIndex", JavaType::Object},
        {"com.qsk.sdk.QSKURLBundle", "paymentLivechatURL", JavaType::Void},
        {"com.qsk.qvh.QSKQVHybrid", "setQVHCompactProxy", JavaType::Void},
        {"com.tovira.lumara.plugin.KivoSDKUtils", "FormatPrice", JavaType::String},
        {"com.tovira.lumara.plugin.KivoNativeUtils", "fetchGoogleToken", JavaType::Void},
        {"com.tovira.lumara.plugin.HuaweiSDKWrap", "getGamePlayer", JavaType::Void},
        {"com.tovira.lumara.plugin.IncidentManager", "collectIncident", JavaType::Void},
        {"com.tovira.lumara.plugin.QVHCompactDefaultProxy", "SetGameId", JavaType::Void},
        {"com.tovira.lumara.plugin.QSKHuaweiAuthenticationProfileV2", "setUnionId", JavaType::Void},
    };
    return points;
}

// Reaches a member the way a wrapper would: statics on the class, fields
// and methods on an object of the class.
JavaValue CallMember(const KitClass& cls, const KitMember& member, const std::vector<JavaValue>& args) {
    // Has to come before the plain static case, or a static field would be called as a method. The
    // arguments play no part for fields.
    if (member.isStatic && member.isField)
        return JavaBridge::GetStaticField(cls.name, member.name, member.answer);
    if (member.isStatic) return JavaBridge::CallStatic(cls.name, member.name, member.answer, args);
    // Classes not marked constructible get their object from NewKitObject, so that their instance
    // members can be reached without a constructor call through the bridge.
    JavaValue object = cls.constructible ? JavaBridge::NewObject(cls.name) : NewKitObject(cls.name);
    if (member.isField) return JavaBridge::GetField(object, member.name, member.answer);
    return JavaBridge::CallMethod(object, member.name, member.answer, args);
}

// Works in two passes. The first holds the hand-written list against the catalogue, names and
// answer types alike; the second calls each member of the non-enum classes and looks for its
// journal record.
TEST_F(Kit, EveryMemberAnswersThroughTheBridgeAndIsJournalledOnceWithItsArguments) {
    for (const auto& point : NamedEntryPoints()) {
        const KitClass* cls = FindKitClass(point.className);
        // An ASSERT and not an EXPECT, since the pointer is dereferenced in the next step.
        ASSERT_NE(cls, nullptr) << point.className;
        const KitMember* member = FindKitMember(*cls, point.member);
        ASSERT_NE(member, nullptr) << point.className << "." << point.member;
        EXPECT_EQ(member->answer, point.answer) << point.className << "." << point.member;
    }
    size_t members = 0;
    for (const auto& cls : Catalogue()) {
        // Enum constants are tried in EnumConstantsAndBoxedAnswers instead.
        if (cls.isEnum) continue;
        for (const auto& member : cls.members) {
            SCOPED_TRACE(cls.name + "." + member.name);
            // Cleared for each member so that the count below concerns one call. Without this, a
            // second member of the same name in a class would find two records.
            JavaJournal::Clear();
            // Methods get the same string and number whatever their real signature, so the fake
            // must accept arguments that don't fit. This also means that methods which normally
            // take a listener must get through without one. Fields are expected to be journalled
            // with an empty argument list.
            const std::vector<JavaValue> args = member.isField
                                                    ? std::vector<JavaValue>{}
                                                    : std::vector<JavaValue>{std::string("arg"), int32_t{7}};
            EXPECT_NO_THROW(CallMember(cls, member, args));
            // Find selects by class and member, so a record made while creating the object would
            // not disturb the count.
            auto records = JavaJournal::Find(cls.name, member.name);
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(records[0].args, args);
            ++members;
        }
    }
    // The loop would pass without checking anything if the catalogue were empty or cut short; at
    // least 201 members must have been called.
    EXPECT_GT(members, 200u);
}

// Covers three failures in turn: an unknown class, an unknown method on a known class, and a known
// method asked for the wrong answer type. The texts are compared whole, so rewording a message
// breaks this test.
TEST_F(Kit, BadCallsRaiseJavaErrorsNamingWhatWasAsked) {
    auto core = Core();
    EXPECT_EQ(ErrorOf([] { JavaBridge::FindClass("com.qsk.sdk.QSKNothing"); }),
              "java.lang.ClassNotFoundException: com.qsk.sdk.QSKNothing");
    EXPECT_EQ(ErrorOf([&] { JavaBridge::CallMethod(core, "teleport", JavaType::Void); }),
              "java.lang.NoSuchMethodError: no method 'teleport' in class com.qsk.sdk.QSKSDK");
    // UDID is declared to answer String, and asking for Long has to raise an error instead of
    // converting.
    EXPECT_EQ(ErrorOf([&] { JavaBridge::CallMethod(core, "UDID", JavaType::Long); }),
              "java.lang.ClassCastException: com.qsk.sdk.QSKSDK.UDID answers String, not the expected long");
}

TEST_F(Kit, EnumConstantsAndBoxedAnswers) {
    auto eu = JavaBridge::GetStaticField(IdcClass, "EU", JavaType::Object);
    // Java ordinals count from zero, so 3 means that EU is the fourth constant; reordering the
    // enum would change it.
    EXPECT_EQ(std::get<int32_t>(JavaBridge::CallMethod(eu, "ordinal", JavaType::Int)), 3);
    EXPECT_EQ(std::get<std::string>(JavaBridge::CallMethod(eu, "name", JavaType::String)), "EU");
    auto idToken =
        JavaBridge::CallStatic(GoogleTokenTypeClass, "valueOf", JavaType::Object, {std::string("ID_TOKEN")});
    EXPECT_EQ(std::get<std::string>(JavaBridge::CallMethod(idToken, "name", JavaType::String)), "ID_TOKEN");
    // Compares object identity, not names: looking a constant up by name and reading its static
    // field must give the same object, as in Java, where constants are compared by reference.
    EXPECT_EQ(ObjectOf(idToken),
              ObjectOf(JavaBridge::GetStaticField(GoogleTokenTypeClass, "ID_TOKEN", JavaType::Object)));
    // rfind with position 0 returns 0 only if the text starts with the prefix, and npos otherwise.
    // The rest of the message is left open.
    EXPECT_EQ(ErrorOf([] {
                  JavaBridge::CallStatic(GoogleTokenTypeClass, "valueOf", JavaType::Object,
                                         {std::string("RAW")});
              }).rfind("java.lang.IllegalArgumentException: ", 0),
              0u);
    // The timestamp travels boxed and reads back exactly.
    auto time = MakeTime(DefaultTimestamp);
    // The answer is an object, so reading the number takes a second call, longValue, on the box.
    auto boxed = JavaBridge::CallMethod(time, "getTimestamp", JavaType::Object);
    EXPECT_EQ(std::get<int64_t>(JavaBridge::CallMethod(boxed, "longValue", JavaType::Long)),
              DefaultTimestamp);
}

TEST_F(Kit, ScriptedAnswersValuesThrowsAndBothOverloadForms) {
    auto core = Core();
    KitFake::Script(CoreClass, "UDID", Answer::Value(std::string("device-7")));
    EXPECT_EQ(std::get<std::string>(JavaBridge::CallMethod(core, "UDID", JavaType::String)), "device-7");
    KitFake::Script(CoreClass, "getPreparedCompliance",
                    Answer::Throw("java.lang.IllegalStateException", "not ready"));
    EXPECT_EQ(ErrorOf([&] { JavaBridge::CallMethod(core, "getPreparedCompliance", JavaType::Object); }),
              "java.lang.IllegalStateException: not ready");
    // Dropping the script brings back the default answer; the last scripted value must not linger.
    KitFake::Unscript(CoreClass, "UDID");
    EXPECT_EQ(std::get<std::string>(JavaBridge::CallMethod(core, "UDID", JavaType::String)), "");

    // Both overloads of one callback, each with a null second argument.
    Heard heard;
    auto bundle = JavaBridge::CallStatic("com.qsk.sdk.QSKURLBundle", "sharedInstance", JavaType::Object);
    // Call and Then make a pair of callbacks, and Times(2) repeats it, so one forumURL call yields
    // 2 x 2 = 4 deliveries. The second list in each step names the parameter types, because a null
    // argument cannot tell which overload is meant.
    KitFake::Script(
        "com.qsk.sdk.QSKURLBundle", "forumURL",
        Answer::Call("onComplete", {MakeNoException(), JavaValue{}}, {ExceptionClass, "java.lang.String"})
            .Then("onComplete", {MakeNoException(), JavaRef{}}, {ExceptionClass, "java.lang.Object"})
            .Times(2));
    JavaBridge::CallMethod(bundle, "forumURL", JavaType::Void,
                           {Ref(heard.Proxy("com.qsk.sdk.QSKURLBundle$KivoURLBundleListener"))});
    // Nothing is waited for here, as the script names no thread and the answers arrive before
    // CallMethod returns.
    ASSERT_EQ(heard.Count(), 4u);
    EXPECT_EQ(heard.calls[0].Signature(), "(com.qsk.sdk.QSKException,java.lang.String)");
    EXPECT_EQ(heard.calls[1].Signature(), "(com.qsk.sdk.QSKException,java.lang.Object)");
    // One null was scripted as an empty JavaValue and the other as an empty JavaRef; both must
    // read as null.
    EXPECT_TRUE(IsNull(heard.calls[0].args[1]));
    EXPECT_TRUE(IsNull(heard.calls[1].args[1]));
    EXPECT_EQ(heard.threads[0], "main");  // delivered at once, on the calling thread
}

TEST_F(Kit, AnswersOnKitUiAndPluginThreadsHeldAndDelayed) {
    auto core = Core();
    Heard login;
    SessionFields fields;
    fields.userId = "u-1";
    // Taken before the call, so the time measured below includes the whole 20ms delay. Only a
    // lower bound is checked, which a slow machine cannot break.
    auto started = std::chrono::steady_clock::now();
    KitFake::Script(CoreClass, "quickLogin",
                    Answer::Call("OnLoggedIn", {MakeSession(fields)}, {SessionClass}).On(Where::Kit, 20ms));
    JavaBridge::CallMethod(core, "quickLogin", JavaType::Void,
                           {Ref(login.Proxy("com.qsk.sdk.kit.listener.QSKQuickLoginListener"))});
    EXPECT_EQ(login.Count(), 0u);  // never inside the call
    // Idle includes answers that are still serving their delay; otherwise the count of one below
    // could not be relied on.
    ASSERT_TRUE(JavaThreads::WaitIdle());
    EXPECT_GE(std::chrono::steady_clock::now() - started, 20ms);
    ASSERT_EQ(login.Count(), 1u);
    EXPECT_EQ(login.calls[0].method, "OnLoggedIn");
    // Only the prefix is fixed for kit threads, whereas the plug-in and ui labels are compared
    // whole.
    EXPECT_EQ(login.threads[0].rfind("kit-", 0), 0u);
    // Callbacks to a listener are journalled too, under the interface name given to the proxy. The
    // label in the record must agree with the one the callback saw for itself.
    auto journalled = JavaJournal::Find("com.qsk.sdk.kit.listener.QSKQuickLoginListener", "OnLoggedIn");
    ASSERT_EQ(journalled.size(), 1u);
    EXPECT_EQ(journalled[0].threadLabel, login.threads[0]);

    // The plug-in answers on its own thread (unscripted: the token fetch fails).
    Heard huawei;
    auto wrap = JavaBridge::CallStatic(HuaweiSDKWrapClass, "getInstance", JavaType::Object);
    JavaBridge::CallMethod(wrap, "signIn", JavaType::Void,
                           {Ref(huawei.Proxy(HuaweiSDKWrapClass + "$HuaweiLoginListener"))});
    ASSERT_TRUE(JavaThreads::WaitIdle());
    ASSERT_EQ(huawei.Count(), 1u);
    EXPECT_EQ(huawei.calls[0].method, "onError");
    EXPECT_EQ(huawei.threads[0], "plugin");

    // A held answer waits for its release; waiting for idle does not wait for it.
    Heard held;
    auto compliance = JavaBridge::CallMethod(core, "getPreparedCompliance", JavaType::Object);
    // The script combines a target thread with Held, so the answer stays parked after check
    // returns and still has to go to the ui thread once released.
    KitFake::Script("com.qsk.sdk.compliance.QSKCompliance", "check",
                    Answer::Call("onPostponing", {JavaRef{}}, {"com.qsk.sdk.compliance.QSKComplianceStatus"})
                        .On(Where::Ui)
                        .Held());
    JavaBridge::CallMethod(
        compliance, "check", JavaType::Void,
        {Ref(held.Proxy("com.qsk.sdk.compliance.QSKCompliance$QSKComplianceClearListener"))});
    ASSERT_TRUE(JavaThreads::WaitIdle());
    EXPECT_EQ(held.Count(), 0u);
    EXPECT_EQ(KitFake::HeldCount(), 1u);
    // Release returns how many answers it let go. They are delivered on another thread, hence the
    // second wait before the count is read.
    EXPECT_EQ(KitFake::Release("com.qsk.sdk.compliance.QSKCompliance", "check"), 1u);
    ASSERT_TRUE(JavaThreads::WaitIdle());
    ASSERT_EQ(held.Count(), 1u);
    EXPECT_EQ(held.threads[0], "ui");
}

// Pins down what code sees when a test scripts nothing, so changing a default in the fake shows up
// here first.
TEST_F(Kit, DefaultsForUnscriptedRuns) {
    JavaBridge::CallStatic(CoreClass, "reset", JavaType::Void, {std::string("B")});
    auto core = Core();
    // The game id given to the static reset is read back through the core object. Setting it on a
    // provider then changes what the same core reports, from B to C, so the id is shared between
    // them.
    EXPECT_EQ(std::get<std::string>(JavaBridge::CallMethod(core, "getGameId", JavaType::String)), "B");
    auto provider = JavaBridge::NewObject(
        ProviderClass, {JavaValue(JavaRef{}), Ref(activity), JavaValue(std::string()), JavaValue(JavaRef{})});
    JavaBridge::CallMethod(provider, "setGameId", JavaType::Void, {std::string("C")});
    EXPECT_EQ(std::get<std::string>(JavaBridge::CallMethod(core, "getGameId", JavaType::String)), "C");

    // Two recorders, because both calls are in flight together and the order in which their
    // answers arrive is not fixed.
    Heard login, init;
    JavaBridge::CallMethod(core, "quickLogin", JavaType::Void,
                           {Ref(login.Proxy("com.qsk.sdk.kit.listener.QSKQuickLoginListener"))});
    JavaBridge::CallMethod(
        core, "initialize", JavaType::Void,
        {std::string("server"), Ref(init.Proxy("com.qsk.sdk.Tarsel$QSKSDKInitFinishedListener"))});
    ASSERT_TRUE(JavaThreads::WaitIdle());
    ASSERT_EQ(login.Count(), 1u);
    EXPECT_EQ(login.calls[0].method, "OnLoggedIn");
    auto session = login.calls[0].args.at(0);
    auto type = JavaBridge::CallMethod(session, "getLoginType", JavaType::Object);
    // Zero-based, so this is the second constant of the login type enum.
    EXPECT_EQ(std::get<int32_t>(JavaBridge::CallMethod(type, "ordinal", JavaType::Int)), 1);
    EXPECT_EQ(std::get<std::string>(JavaBridge::CallMethod(session, "getUserId", JavaType::String)),
              DefaultGuestUserId);

    ASSERT_EQ(init.Count(), 1u);
    EXPECT_EQ(init.calls[0].method, "onInitialized");
    EXPECT_EQ(init.threads[0].rfind("kit-", 0), 0u);
    // onInitialized carries two arguments: the first answers getRawString, the second
    // getTimestamp.
    EXPECT_EQ(std::get<std::string>(
                  JavaBridge::CallMethod(init.calls[0].args[0], "getRawString", JavaType::String)),
              "");
    auto stamp = JavaBridge::CallMethod(init.calls[0].args[1], "getTimestamp", JavaType::Object);
    EXPECT_EQ(std::get<int64_t>(JavaBridge::CallMethod(stamp, "longValue", JavaType::Long)),
              DefaultTimestamp);

    // Every prepared object is there, and the same one each time.
    for (const char* prepared : {"getPreparedAccountManagementGuideline", "getPreparedCompliance",
                                 "getPreparedAgreementSigning", "getPreparedTranslator", "getAppRating"}) {
        auto first = JavaBridge::CallMethod(core, prepared, JavaType::Object);
        EXPECT_TRUE(ObjectOf(first)) << prepared;
        // Identity again: a wrapper may keep a prepared object or ask for it anew and must reach
        // the same one.
        EXPECT_EQ(ObjectOf(first), ObjectOf(JavaBridge::CallMethod(core, prepared, JavaType::Object)))
            << prepared;
    }

    // Payment preparation fails and the item list is empty; compliance is
    // adult; no agreements; translation and token fetches fail.
    struct Case {
        // One row for each call that answers through a listener. The arguments in leading go
        // before the listener, which the loop appends, and answer is the listener method expected
        // to be called. For translateText the final list is a null reference followed by the
        // proxy.
        JavaValue target;
        const char* method;
        std::vector<JavaValue> leading;
        const char* answer;
    };
    auto payment = JavaBridge::NewObject("com.qsk.sdk.payment.QSKPayment");
    const std::vector<Case> cases = {
        {payment, "initialize", {}, "onQSKPurchasePreparingFinished"},
        {payment, "loadItems", {}, "onPaymentItemsLoadFinished"},
        {JavaBridge::CallMethod(core, "getPreparedCompliance", JavaType::Object), "check", {}, "onAdult"},
        {JavaBridge::CallMethod(core, "getPreparedAgreementSigning", JavaType::Object),
         "requestAssignedAgreements",
         {},
         "onResponse"},
        {JavaBridge::CallMethod(core, "getPreparedTranslator", JavaType::Object),
         "translateText",
         {JavaRef{}},
         "onFailed"},
    };
    for (const auto& c : cases) {
        // Lives for one round only, so the wait below must finish before the next round destroys
        // it.
        Heard heard;
        auto args = c.leading;
        // The interface name is arbitrary here; the answers are expected to reach the proxy
        // whatever it is called.
        args.push_back(Ref(heard.Proxy("listener")));
        JavaBridge::CallMethod(c.target, c.method, JavaType::Void, args);
        ASSERT_TRUE(JavaThreads::WaitIdle());
        ASSERT_EQ(heard.Count(), 1u) << c.method;
        EXPECT_EQ(heard.calls[0].method, c.answer) << c.method;
    }
    Heard google;
    JavaBridge::CallStatic(KivoNativeUtilsClass, "fetchGoogleToken", JavaType::Void,
                           {Ref(google.Proxy("token"))});
    ASSERT_TRUE(JavaThreads::WaitIdle());
    ASSERT_EQ(google.Count(), 1u);
    // The outcome is read by position: false as the first argument means that no token was
    // fetched.
    EXPECT_FALSE(std::get<bool>(google.calls[0].args[0]));
    EXPECT_EQ(google.threads[0], "plugin");
}

TEST_F(Kit, ExceptionObjectsCarryCodesAndTheirUnderlyingException) {
    // The values are, in order, the code, the readable unique code, the code of the underlying
    // exception and that exception's base error code. So 111303 comes back from e itself, while
    // 911 and 7001 come back from the object that getUnderlyingException returns.
    auto e = MakeException({"111303", "E-111303", std::string("911"), "7001"});
    EXPECT_FALSE(std::get<bool>(JavaBridge::CallMethod(e, "isNone", JavaType::Bool)));
    EXPECT_TRUE(std::get<bool>(JavaBridge::CallMethod(e, "isOccurred", JavaType::Bool)));
    EXPECT_EQ(std::get<std::string>(JavaBridge::CallMethod(e, "getCode", JavaType::String)), "111303");
    EXPECT_EQ(std::get<std::string>(JavaBridge::CallMethod(e, "getReadableUniqueCode", JavaType::String)),
              "E-111303");
    auto under = JavaBridge::CallMethod(e, "getUnderlyingException", JavaType::Object);
    EXPECT_EQ(std::get<std::string>(JavaBridge::CallMethod(under, "getCode", JavaType::String)), "911");
    EXPECT_EQ(std::get<std::string>(JavaBridge::CallMethod(under, "getBaseErrorCode", JavaType::String)),
              "7001");
    // Without a third value there is no underlying exception, and the getter answers null instead
    // of an empty exception object.
    auto plain = MakeException({"5", "", std::nullopt, ""});
    EXPECT_TRUE(IsNull(JavaBridge::CallMethod(plain, "getUnderlyingException", JavaType::Object)));
    // The absence of an error is an object whose isNone is true, not a null reference, so
    // listeners can call methods on it without a null check.
    auto none = MakeNoException();
    EXPECT_TRUE(std::get<bool>(JavaBridge::CallMethod(none, "isNone", JavaType::Bool)));

    auto list = MakeList({std::string("a"), JavaRef{}, std::string("c")});
    // A null element keeps its place: it counts towards the size of 3 and is found at index 1.
    EXPECT_EQ(std::get<int32_t>(JavaBridge::CallMethod(list, "size", JavaType::Int)), 3);
    EXPECT_TRUE(IsNull(JavaBridge::CallMethod(list, "get", JavaType::Object, {int32_t{1}})));
}

// Checks around each Frame() that a callback stays pending until the frame runs and has arrived
// once it returns.
TEST_F(Kit, FacebookKitAnswersAtALaterFrame) {
    EXPECT_FALSE(FacebookKit::IsInitialized());
    bool initDone = false;
    FacebookKit::Init([&] { initDone = true; });
    EXPECT_FALSE(initDone);
    FacebookKit::Frame();
    EXPECT_TRUE(initDone);
    EXPECT_TRUE(FacebookKit::IsInitialized());

    std::vector<std::optional<FacebookLoginResult>> results;
    // Copies the result instead of keeping the pointer, so nothing depends on how long the kit's
    // object lives. A null pointer is stored as nullopt, which keeps it distinct from a result
    // whose fields are empty.
    auto handler = [&](const FacebookLoginResult* r) {
        results.push_back(r ? std::optional(*r) : std::nullopt);
    };
    const std::vector<std::string> permissions{"public_profile", "email", "user_friends"};
    FacebookKit::LogInWithReadPermissions(permissions, handler);
    EXPECT_TRUE(results.empty());
    FacebookKit::Frame();
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0]);
    // With no script set, a login answers as cancelled by the user.
    EXPECT_TRUE(results[0]->cancelled);

    // Four outcomes a caller has to tell apart: no result at all, an error text, a result with
    // neither error nor token, and a successful login with a token.
    const std::vector<std::optional<FacebookLoginResult>> scripted = {
        std::nullopt,
        FacebookLoginResult{"network down", false, "", std::nullopt},
        FacebookLoginResult{"", false, "", std::nullopt},
        FacebookLoginResult{"", false, "{}", std::string("fb-token")},
    };
    for (const auto& s : scripted) {
        // Each script is set just before the login it is meant for, and the frame delivers that
        // answer before the next script is set.
        FacebookKit::ScriptLogin(s);
        FacebookKit::LogInWithReadPermissions(permissions, handler);
        FacebookKit::Frame();
    }
    // One unscripted login plus four scripted ones. The first takes index 0, so scripted[i] is
    // found in results[i + 1].
    ASSERT_EQ(results.size(), 5u);
    EXPECT_FALSE(results[1]);
    EXPECT_EQ(results[2]->error, "network down");
    EXPECT_EQ(results[3]->rawResult, "");
    EXPECT_EQ(results[4]->accessToken, "fb-token");

    FacebookKit::LogOut();
    FacebookKit::LogAppEvent("SIGN_UP", std::nullopt, {{"kivo_id", "42"}});
    FacebookKit::LogAppEvent("spend", 12.5f, {});
    auto logins = JavaJournal::Find("FacebookKit", "LogInWithReadPermissions");
    ASSERT_EQ(logins.size(), 5u);
    // The permissions are journalled as a single string array argument, not as one argument per
    // permission.
    EXPECT_EQ(std::get<JavaStringArray>(logins[0].args[0]).items, permissions);
    auto events = JavaJournal::Find("FacebookKit", "LogAppEvent");
    ASSERT_EQ(events.size(), 2u);
    // Parameters are flattened after the name and the value: each pair adds its key and then its
    // value. A missing value still takes its slot as an empty JavaValue, so the pairs start at
    // index 2 either way.
    EXPECT_EQ(events[0].args, (std::vector<JavaValue>{std::string("SIGN_UP"), JavaValue{},
                                                      std::string("kivo_id"), std::string("42")}));
    // 12.5 has an exact binary form, so comparing floats for equality holds here.
    EXPECT_EQ(std::get<float>(events[1].args[1]), 12.5f);
    EXPECT_EQ(JavaJournal::Find("FacebookKit", "LogOut").size(), 1u);
}

// Follows one object on a round trip: the application is read from the current activity through
// the bridge, then passed back in as an argument.
TEST_F(Kit, ActivityAndPlayerClassThroughTheKitsBridge) {
    auto current = JavaBridge::GetStaticField(PlayerClassName, "currentActivity", JavaType::Object);
    auto application = JavaBridge::CallMethod(current, "getApplication", JavaType::Object);
    auto provider = JavaBridge::NewObject(
        ProviderClass, {JavaValue(JavaRef{}), current, JavaValue(std::string()), JavaValue(JavaRef{})});
    JavaBridge::CallMethod(provider, "setApplication", JavaType::Void, {application});
    auto set = JavaJournal::Find(ProviderClass, "setApplication");
    ASSERT_EQ(set.size(), 1u);
    // Compares identity with the application of the fixture's own activity, so a copy or a freshly
    // made object would fail.
    EXPECT_EQ(ObjectOf(set[0].args[0]), activity->Application());
}

}  // namespace
