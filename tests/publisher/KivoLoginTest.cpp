// The login wrapper over the kit fake: confirmed logins through the account
// scenes and the check-state box, the platform token flows, the Vessra and
// silent platforms, session-expired notices, requests side by side, what the
// logs never carry, and the token continuations off the main thread.
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "KivoSceneClasses.h"
#include "KivoServicesFixture.h"
#include "framework/EventMsgCenter.h"
#include "platform/android/JavaBuiltins.h"
#include "platform/kits/FacebookKit.h"
#include "platform/kits/KitCatalogue.h"
#include "publisher/KivoAccountManagementGuideline.h"
#include "publisher/KivoLogin.h"
#include "publisher/KivoNativeClasses.h"
#include "publisher/KivoThirdPartyAuthorizationProfile.h"

namespace publishertest {
namespace {

using android::JavaValue;
using kits::Answer;
using kits::FacebookKit;
using kits::KitFake;
using kits::Where;

// Java type names for the parameter lists of scripted answers, which name the type of each
// argument next to its value.
constexpr const char* kObject = "java.lang.Object";
constexpr const char* kString = "java.lang.String";

// One answer a listener heard: its records, the frame and the thread.
struct Heard {
    // Optionals keep an absent record apart from a present one that holds no error or an empty id;
    // several tests depend on that difference.
    std::optional<KivoException> ex;
    std::optional<KivoSession> session;
    std::optional<std::string> kivoid;
    int frame = 0;
    std::thread::id thread;
};

// The listeners of a test; they may be called from the plug-in's thread.
class Heards {
public:
    // The listeners handed out capture this object, so it has to stay in place until the requests
    // that hold them have answered.
    explicit Heards(const std::atomic<int>& frame) : m_frame(frame) {}
    KivoLogin::KivoLoginListener::Listener Login() {
        return [this](std::optional<KivoException> e, std::optional<KivoSession> s) { Add({e, s, {}}); };
    }
    KivoLogin::KivoLoginListener::Listener2 Bind() {
        return [this](std::optional<KivoException> e, std::optional<std::string> id) { Add({e, {}, id}); };
    }
    // Returns a copy taken under the lock, so a test can read it while a plug-in thread adds
    // another answer.
    std::vector<Heard> All() const {
        std::lock_guard lock(m_mutex);
        return m_heard;
    }
    size_t Count() const { return All().size(); }

private:
    void Add(Heard h) {
        // Frame and thread are noted at the moment of the call; they show whether an answer came
        // from a pumped frame or straight from the plug-in's thread.
        h.frame = m_frame.load();
        h.thread = std::this_thread::get_id();
        std::lock_guard lock(m_mutex);
        m_heard.push_back(std::move(h));
    }
    const std::atomic<int>& m_frame;
    mutable std::mutex m_mutex;
    std::vector<Heard> m_heard;
};

// One question the check-state box was asked.
struct Question {
    // The answer function is kept with the question, so that a test can reply in a later frame, or
    // not at all.
    std::string kivoid;
    AccountState state;
    KivoLoginType type;
    KivoLogin::CheckStateReturn answer;
};

// Tests script the kit's answers, start a request on the shared KivoLogin and then run frames by
// hand, so the frame in which something arrives can be checked exactly. The scripted calls are
// read back from the journal.
class KivoLoginTest : public KivoServicesFixture {
protected:
    void SetUp() override {
        KivoServicesFixture::SetUp();
        // The login result and the box live outside the fixture object, so what an earlier test
        // left there would reach this one.
        KivoVessraLoginScene::mLoginResult.reset();
        KivoLogin::shareInstance()->setCheckStateBox(nullptr);
    }
    void TearDown() override {
        // A box from InstallBox captures this fixture and must be gone before the fixture is
        // destroyed.
        KivoLogin::shareInstance()->setCheckStateBox(nullptr);
        KivoVessraLoginScene::mLoginResult.reset();
        KivoServicesFixture::TearDown();
    }
    // One frame as the application runs it, the Facebook kit's answers included.
    void Frame() {
        // Counted up before anything runs, so an answer delivered during the first frame is
        // recorded as frame 1; 0 means that no frame had run.
        ++frame;
        FrameWork::EventMsgCenter::Instance().Update();
        FacebookKit::Frame();
        driver->PumpFrames(1);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Frames until every kit thread is idle and the queue is empty.
    void Drain() {
        // Waits for the threads before looking at the queue, since a thread still at work could
        // add to it after it was seen empty. The bound of 200 keeps a request that queues itself
        // again from hanging the test.
        for (int i = 0; i < 200; ++i) {
            ASSERT_TRUE(android::JavaThreads::WaitIdle());
            if (KivoSDK::QueuedCount() == 0) return;
            Frame();
        }
    }

    // The access key is derived from the user id, so user h-2 gets "access-h-2", a text the log
    // test can search for.
    static JavaValue Session(const std::string& userId, const char* loginType = "GUEST") {
        kits::SessionFields f;
        f.userId = userId;
        f.accessKey = "access-" + userId;
        f.loginType = loginType;
        return kits::MakeSession(f);
    }
    static JavaValue Failure(const std::string& code) {
        return kits::MakeException({code, "READABLE-" + code, std::nullopt, ""});
    }
    // The scene's candidate check answers at once.
    static void Check(const char* scene, bool hasBound, const std::string& kivoid,
                      JavaValue ex = kits::MakeNoException()) {
        // The three arguments are the exception, whether the account is bound already and its id.
        // The id is declared as a plain Object, so its type name differs from that of the value
        // passed.
        KitFake::Script(scene, "checkCandidate",
                        Answer::Call("onComplete", {std::move(ex), hasBound, kivoid},
                                     {kits::ExceptionClass, "boolean", kObject}));
    }
    static void LogsIn(const char* scene, const char* method, JavaValue session) {
        KitFake::Script(scene, method,
                        Answer::Call("onComplete", {kits::MakeNoException(), std::move(session)},
                                     {kits::ExceptionClass, kits::SessionClass}));
    }
    void InstallBox() {
        // The box just records the question. Nothing goes on until the test calls the stored
        // answer.
        KivoLogin::shareInstance()->setCheckStateBox([this](const std::string& kivoid, AccountState state,
                                                            KivoLoginType type,
                                                            KivoLogin::CheckStateReturn answer) {
            questions.push_back({kivoid, state, type, answer});
        });
    }
    // An absent token is scripted as false with a null text. The answer comes on the plug-in's
    // thread, so tests must wait for that thread before they look for its effects.
    static void GoogleToken(std::optional<std::string> token) {
        KitFake::Script(
            kits::KivoNativeUtilsClass, "fetchGoogleToken",
            Answer::Call("onComplete", {token.has_value(), token ? JavaValue(*token) : JavaValue{}},
                         {"boolean", kString})
                .On(Where::Plugin));
    }
    static void HuaweiSignInFails(int code) {
        KitFake::Script(kits::HuaweiSDKWrapClass, "signIn",
                        Answer::Call("onError", {int32_t{code}}, {"int"}).On(Where::Plugin));
    }
    static void HuaweiPlayer(Where where = Where::Plugin) {
        std::vector<JavaValue> texts;
        // The texts t1 to t9 are all different, so a profile field shows which position of the
        // player answer it was filled from.
        for (int i = 1; i <= 9; ++i) texts.emplace_back("t" + std::to_string(i));
        KitFake::Script(kits::HuaweiSDKWrapClass, "getGamePlayer",
                        Answer::Call("onSuccess", texts, std::vector<std::string>(9, kString)).On(where));
    }
    // The profile a call handed over as its first argument.
    static JavaValue ProfileOf(const char* cls, const char* method) {
        // Takes the most recent call, and gives an empty value when there was none or it had no
        // arguments.
        auto calls = Calls(cls, method);
        return calls.empty() || calls.back().args.empty() ? JavaValue{} : calls.back().args[0];
    }
    // The text set on a profile object through `setter`.
    static std::optional<std::string> SetOn(const JavaValue& profile, const std::string& cls,
                                            const char* setter) {
        // Compares the object id because several profiles of one class may be in the journal; the
        // first text set on this very object is returned.
        for (const auto& e : Calls(cls, setter))
            if (e.objectId == android::ObjectOf(profile)->Id() && !e.args.empty())
                if (auto* text = std::get_if<std::string>(&e.args[0])) return *text;
        return std::nullopt;
    }

    // Declared before heard, which keeps a reference to it. Atomic because listeners on the
    // plug-in's thread read it while the main thread counts.
    std::atomic<int> frame{0};
    Heards heard{frame};
    std::vector<Question> questions;
};

// Three frames lead to the listener: the first delivers the check and calls the scene, the second
// delivers the scene's answer, the third hands it on. A bound account takes login, an unbound one
// createAndLogin.
TEST_F(KivoLoginTest, AGuestLoginWithoutABoxLogsInOrCreatesAndHandsOverOneFrameLater) {
    const struct {
        bool hasBound;
        const char* expected;
        const char* other;
    } rows[] = {{true, "login", "createAndLogin"}, {false, "createAndLogin", "login"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected);
        Heards h(frame);
        Check(kGuest, row.hasBound, "g-100");
        LogsIn(kGuest, row.expected, Session("g-100"));
        // Drops the calls of the previous row, whose expected method is this row's other one.
        android::JavaJournal::Clear();
        KivoLogin::shareInstance()->GuestLogin(h.Login());
        Frame();  // the check's answer
        EXPECT_EQ(Calls(kGuest, row.expected).size(), 1u);
        EXPECT_TRUE(Calls(kGuest, row.other).empty());
        Frame();  // the scene's login answer
        const int sceneFrame = frame;
        // The scene has answered in this frame, but the result is posted for the next one.
        EXPECT_EQ(h.Count(), 0u);
        Frame();
        ASSERT_EQ(h.Count(), 1u);
        const Heard got = h.All()[0];
        EXPECT_EQ(got.frame, sceneFrame + 1);
        EXPECT_EQ(got.thread, std::this_thread::get_id());
        ASSERT_TRUE(got.ex && got.session);
        EXPECT_TRUE(got.ex->isNone());
        EXPECT_EQ(got.session->getKivoId(), "g-100");
        // Further frames must not deliver the same answer a second time.
        Frames(3);
        EXPECT_EQ(h.Count(), 1u);
    }
}

// Two equal requests run together and get opposite replies, which shows that each stored answer
// belongs to its own request. The bound flag picks the state the box is shown: ChangeAccount if
// true, CreateAccount if false.
TEST_F(KivoLoginTest, TheBoxIsAskedAndItsAnswerDecides) {
    InstallBox();
    const struct {
        bool hasBound;
        AccountState state;
        const char* method;
    } rows[] = {{true, AccountState::ChangeAccount, "login"},
                {false, AccountState::CreateAccount, "createAndLogin"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.method);
        questions.clear();
        Heards declined(frame), confirmed(frame);
        Check(kGuest, row.hasBound, "g-7");
        LogsIn(kGuest, row.method, Session("g-7"));
        android::JavaJournal::Clear();
        KivoLogin::shareInstance()->GuestLogin(declined.Login());
        KivoLogin::shareInstance()->GuestLogin(confirmed.Login());
        Frames(2);
        ASSERT_EQ(questions.size(), 2u);
        for (const auto& q : questions) {
            EXPECT_EQ(q.kivoid, "g-7");
            EXPECT_EQ(q.state, row.state);
            EXPECT_EQ(q.type, KivoLoginType::GUEST);
        }
        // A no ends the request silently: no scene is called and the listener hears nothing, not
        // even an error.
        questions[0].answer(false);
        Frames(4);
        EXPECT_EQ(declined.Count(), 0u);
        EXPECT_TRUE(Calls(kGuest, "login").empty());
        EXPECT_TRUE(Calls(kGuest, "createAndLogin").empty());
        // A later frame's yes runs the box-less flow.
        questions[1].answer(true);
        // The scene is called inside the answer itself, before another frame runs; the two frames
        // below are for the scene's reply and the hand-over.
        EXPECT_EQ(Calls(kGuest, row.method).size(), 1u);
        Frames(2);
        ASSERT_EQ(confirmed.Count(), 1u);
        EXPECT_EQ(confirmed.All()[0].session->getKivoId(), "g-7");
        EXPECT_EQ(declined.Count(), 0u);
    }
}

// The bound flag is scripted as true, yet the exception takes precedence: no question, no login,
// just the failure one frame after the check.
TEST_F(KivoLoginTest, AFailedCheckHandsTheKitsExceptionOverAndNeverAsksTheBox) {
    InstallBox();
    const JavaValue failure = Failure("2301");
    Check(kGuest, true, "", failure);
    KivoLogin::shareInstance()->GuestLogin(heard.Login());
    Frame();  // the check's answer posts the failure
    EXPECT_EQ(heard.Count(), 0u);
    Frame();
    ASSERT_EQ(heard.Count(), 1u);
    const Heard got = heard.All()[0];
    ASSERT_TRUE(got.ex);
    // Compares the Java object itself, so the listener must receive the kit's own exception and
    // not a new one with the same code.
    EXPECT_EQ(got.ex->GetObject().object, android::ObjectOf(failure));
    EXPECT_FALSE(got.session);
    Frames(3);
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(Calls(kGuest, "login").empty());
    EXPECT_TRUE(Calls(kGuest, "createAndLogin").empty());
}

// The token arrives on the plug-in's thread, is put into a profile, and that profile goes to the
// candidate check. The login waits for the box.
TEST_F(KivoLoginTest, AGooglePlaySwitchSignsInWithTheIdTokenProfile) {
    InstallBox();
    GoogleToken("g1");
    Check(kThird, true, "k-2");
    LogsIn(kThird, "login", Session("k-2", "GOOGLE_PLAY"));
    KivoLogin::shareInstance()->SwitchToGooglePlay(heard.Login());
    Drain();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].type, KivoLoginType::GOOGLE_PLAY);
    const JavaValue profile = ProfileOf(kThird, "checkCandidate");
    const std::string cls = KivoGoogleAccountAuthenticationProfile::GoogleProfileClassName;
    EXPECT_EQ(android::ObjectOf(profile)->ClassName(), cls);
    EXPECT_EQ(SetOn(profile, cls, "setPlatform"), "googleplus");
    EXPECT_EQ(SetOn(profile, cls, "setToken"), "g1");
    const auto tokenType = Calls(cls, "setTokenType");
    ASSERT_EQ(tokenType.size(), 1u);
    // An enum constant is one shared object, so comparing the objects is enough to tell ID_TOKEN
    // from other token types.
    EXPECT_EQ(android::ObjectOf(tokenType[0].args[0]),
              android::ObjectOf(kits::EnumConstant(kits::GoogleTokenTypeClass, "ID_TOKEN")));
    questions[0].answer(true);
    // The same profile object goes to the check and to the login; it is not built again after the
    // box was answered.
    EXPECT_EQ(ProfileOf(kThird, "login"), profile);
    Drain();
    ASSERT_EQ(heard.Count(), 1u);
    EXPECT_EQ(heard.All()[0].session->getKivoId(), "k-2");
}

TEST_F(KivoLoginTest, WithoutATokenEachPresentListenerHearsTwoAbsentRecords) {
    GoogleToken(std::nullopt);
    KivoLogin::shareInstance()->SwitchToGooglePlay(heard.Login());
    KivoLogin::shareInstance()->BindToGooglePlay(heard.Bind());
    // No frame is run here: the two empty answers come straight from the plug-in's thread and do
    // not pass through the main queue.
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    ASSERT_EQ(heard.Count(), 2u);
    for (const auto& h : heard.All()) {
        EXPECT_FALSE(h.ex);
        EXPECT_FALSE(h.session);
        EXPECT_FALSE(h.kivoid);
    }
    EXPECT_TRUE(logs.Contains("LoginGooglePlay Empty Response\n"));
    // Without a token neither flow reaches a scene, so no profile with an empty token is handed
    // over.
    EXPECT_TRUE(Calls(kThird, "checkCandidate").empty());
    EXPECT_TRUE(Calls(kThirdBind, "bind").empty());
}

// The kit starts uninitialised here, so Init has to come before the login; LogOut then ends an
// earlier Facebook session before the new one is requested.
TEST_F(KivoLoginTest, AFacebookSwitchInitialisesTheKitFirstThenLogsInWithTheReadPermissions) {
    InstallBox();
    FacebookKit::ScriptLogin(kits::FacebookLoginResult{"", false, "{\"granted\":true}", "f1"});
    Check(kThird, false, "");
    KivoLogin::shareInstance()->SwitchToFacebook(heard.Login());
    Frames(3);
    std::vector<std::string> journal;
    // The state queries are left out, because how often the kit is asked whether it is ready does
    // not matter for the order.
    for (const auto& e : android::JavaJournal::Entries())
        if (e.className == "FacebookKit" && e.method != "IsInitialized") journal.push_back(e.method);
    EXPECT_EQ(journal, (std::vector<std::string>{"Init", "LogOut", "LogInWithReadPermissions"}));
    const auto login = Calls("FacebookKit", "LogInWithReadPermissions");
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(login[0].args[0],
              JavaValue(android::JavaStringArray{{"public_profile", "email", "user_friends"}}));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].type, KivoLoginType::FACEBOOK);
    EXPECT_EQ(questions[0].state, AccountState::CreateAccount);
    const JavaValue profile = ProfileOf(kThird, "checkCandidate");
    const std::string cls = KivoThirdPartyAuthorizationProfile::ProfileClassName;
    EXPECT_EQ(SetOn(profile, cls, "setPlatform"), "facebook");
    EXPECT_EQ(SetOn(profile, cls, "setToken"), "f1");
}

// Rows cover a cancelled login, an error text, no result at all and an empty raw result. The last
// one carries a token, "unused", and still counts as empty, so the raw text decides before the
// token is looked at.
TEST_F(KivoLoginTest, AFailedFacebookBindWarnsAndHandsOverTwoAbsentRecords) {
    const struct {
        std::optional<kits::FacebookLoginResult> result;
        const char* warning;
    } rows[] = {
        {kits::FacebookLoginResult{"", true, "{\"token\":\"FB-RAW-TOKEN\"}", std::nullopt},
         "LoginFacebook Error Response:\ncancelled"},
        {kits::FacebookLoginResult{"network down", false, "x", std::nullopt},
         "LoginFacebook Error Response:\nnetwork down"},
        {std::nullopt, "LoginFacebook Null Response\n"},
        {kits::FacebookLoginResult{"", false, "", "unused"}, "LoginFacebook Empty Response\n"},
    };
    // With the kit ready the login is requested at once, and one frame is enough for its answer.
    FacebookKit::SetInitialized(true);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.warning);
        // Marks where this row's log lines begin, so warnings of earlier rows are not counted.
        const size_t before = logs.Count();
        Heards h(frame);
        FacebookKit::ScriptLogin(row.result);
        KivoLogin::shareInstance()->BindToFacebook(h.Bind());
        Frame();
        ASSERT_EQ(h.Count(), 1u);
        EXPECT_FALSE(h.All()[0].ex);
        EXPECT_FALSE(h.All()[0].kivoid);
        const auto lines = logs.Lines();
        std::vector<std::string> warnings;
        for (size_t i = before; i < lines.size(); ++i) {
            if (lines[i].text.rfind("LoginFacebook", 0) == 0) warnings.push_back(lines[i].text);
            // The first row's raw result contains this text; the warning may say "cancelled" but
            // must not quote the result.
            EXPECT_EQ(lines[i].text.find("FB-RAW-TOKEN"), std::string::npos);
        }
        // Exactly one warning for each failure, with exactly this text.
        EXPECT_EQ(warnings, std::vector<std::string>{row.warning});
    }
    EXPECT_TRUE(Calls(kThirdBind, "bind").empty());
}

// The sign-in code 7 comes back as the text "7" in an exception made on this side. The two
// listeners differ in the second record: a bind hears an empty id, a switch hears no session.
TEST_F(KivoLoginTest, AHuaweiSignInErrorBecomesAnExceptionWithItsCode) {
    HuaweiSignInFails(7);
    Heards bound(frame), switched(frame);
    KivoLogin::shareInstance()->BindToHuawei(bound.Bind());
    KivoLogin::shareInstance()->SwitchToHuawei(switched.Login());
    // Waiting for the threads is enough, since these failures are not posted to a frame.
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    ASSERT_EQ(bound.Count(), 1u);
    ASSERT_EQ(switched.Count(), 1u);
    const Heard b = bound.All()[0];
    ASSERT_TRUE(b.ex);
    EXPECT_TRUE(b.ex->isOccurred());
    EXPECT_EQ(b.ex->getCode(), "7");
    EXPECT_EQ(b.kivoid, "");
    const Heard s = switched.All()[0];
    ASSERT_TRUE(s.ex);
    EXPECT_EQ(s.ex->getCode(), "7");
    EXPECT_FALSE(s.session);
    // The failure answers stay on the plug-in's thread.
    EXPECT_NE(b.thread, std::this_thread::get_id());
    EXPECT_TRUE(logs.Contains("LoginHuawei succeed: false displayName:  errorCode: 7"));
}

// Huawei signs in with the player data, so the "x" passed as token must not show up: setToken is
// not called on the profile. Of the nine player texts five are used.
TEST_F(KivoLoginTest, AHuaweiSwitchFillsTheProfileFromThePlayerAndIgnoresTheToken) {
    InstallBox();
    HuaweiPlayer();
    Check(kThird, true, "h-1");
    KivoLogin::shareInstance()->SwitchByThirdAccount(KivoLoginType::HUAWEI, "x", heard.Login());
    Drain();
    const JavaValue profile = ProfileOf(kThird, "checkCandidate");
    const std::string& cls = KivoHuaweiAuthenticationProfile::HuaweiProfileClassName;
    // Checked first, because SetOn reads the object behind the profile and there is none if the
    // check was not called.
    ASSERT_FALSE(android::IsNull(profile));
    EXPECT_EQ(SetOn(profile, cls, "setPlatform"), "huawei");
    // playerId, displayName, accessToken, openId, unionId: the 7th, 3rd, 2nd, 1st and 8th texts.
    EXPECT_EQ(SetOn(profile, cls, "setPlayerId"), "t7");
    EXPECT_EQ(SetOn(profile, cls, "setDisplayName"), "t3");
    EXPECT_EQ(SetOn(profile, cls, "setAccessToken"), "t2");
    EXPECT_EQ(SetOn(profile, cls, "setOpenId"), "t1");
    EXPECT_EQ(SetOn(profile, cls, "setUnionId"), "t8");
    EXPECT_TRUE(Calls(cls, "setToken").empty());
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].type, KivoLoginType::HUAWEI);
    EXPECT_EQ(questions[0].kivoid, "h-1");
}

// No player answer is scripted here. The listener still gets an exception record, but one around a
// null object, so it has no code; that differs from the absent record of a missing Google token.
TEST_F(KivoLoginTest, AHuaweiBindWithoutAPlayerAnswersAtOnceWithoutCode) {
    KivoLogin::shareInstance()->BindByThirdAccount(KivoLoginType::HUAWEI, "x", heard.Bind());
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    ASSERT_EQ(heard.Count(), 1u);
    const Heard got = heard.All()[0];
    ASSERT_TRUE(got.ex);
    EXPECT_TRUE(got.ex->isNull());
    EXPECT_FALSE(got.ex->getCode());
    EXPECT_FALSE(got.kivoid);
    // No frame had run when the answer came.
    EXPECT_EQ(got.frame, 0);
    EXPECT_TRUE(Calls(kThirdBind, "bind").empty());
}

TEST_F(KivoLoginTest, LoginTypesWithoutAProfileStartNothing) {
    // Empties the journal of what was recorded during set-up, so that the final check sees just
    // these calls.
    android::JavaJournal::Clear();
    for (KivoLoginType type : {KivoLoginType::KIVO, KivoLoginType::GUEST, KivoLoginType::NONE}) {
        KivoLogin::shareInstance()->SwitchByThirdAccount(type, "t", heard.Login());
        KivoLogin::shareInstance()->BindByThirdAccount(type, "t", heard.Bind());
    }
    // Runs what might have been queued, so the empty result is not simply a matter of looking too
    // early.
    Drain();
    Frames(2);
    EXPECT_EQ(heard.Count(), 0u);
    EXPECT_TRUE(android::JavaJournal::Entries().empty());
}

// The bind listener gets the scene's exception and id as they are: code 111405 together with an
// empty id, which is not turned into an absent one.
TEST_F(KivoLoginTest, TheTokenBindsHandTheScenesPairOnUnchanged) {
    GoogleToken("g2");
    KitFake::Script(
        kThirdBind, "bind",
        Answer::Call("onComplete", {Failure("111405"), std::string("")}, {kits::ExceptionClass, kString}));
    KivoLogin::shareInstance()->BindToGooglePlay(heard.Bind());
    Drain();
    ASSERT_EQ(heard.Count(), 1u);
    EXPECT_EQ(heard.All()[0].ex->getCode(), "111405");
    EXPECT_EQ(heard.All()[0].kivoid, "");
    EXPECT_EQ(SetOn(ProfileOf(kThirdBind, "bind"),
                    KivoGoogleAccountAuthenticationProfile::GoogleProfileClassName, "setToken"),
              "g2");
}

// Vessra answers in the frame of the scene's own reply, without the extra frame that guest logins
// take. Its login is called on the context object inside the check's result and not on the scene
// that did the check.
TEST_F(KivoLoginTest, VessraHandsThePairsOverDirectlyAndTheSilentPlatformsNeverAnswer) {
    InstallBox();
    auto context = kits::NewKitObject(kVessraContext);
    // A stand-alone Java object with the three getters the flow reads: bound flag, user id and
    // context.
    auto result =
        std::make_shared<android::JavaObject>("com.qsk.sdk.account.vessra.bean.QSKVessraLoginResult");
    result->Define("isHasBound", [](const std::vector<JavaValue>&) { return JavaValue(true); });
    result->Define("getUserId", [](const std::vector<JavaValue>&) { return JavaValue(std::string("v-5")); });
    result->Define("getContext", [context](const std::vector<JavaValue>&) { return context; });
    KitFake::Script(kVessra, "checkCandidate",
                    Answer::Call("onComplete", {kits::MakeNoException(), android::Ref(result)},
                                 {kits::ExceptionClass, result->ClassName()}));
    LogsIn(kVessraContext, "login", Session("v-5", "KIVO_VESSRA"));
    KivoLogin::shareInstance()->SwitchToKivoVessra(heard.Login());
    Frame();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].type, KivoLoginType::KIVO_VESSRA);
    EXPECT_EQ(questions[0].state, AccountState::ChangeAccount);
    questions[0].answer(true);
    Frame();  // the scene's answer reaches the listener on this very frame
    ASSERT_EQ(heard.Count(), 1u);
    EXPECT_EQ(heard.All()[0].frame, frame.load());
    EXPECT_EQ(heard.All()[0].session->getKivoId(), "v-5");

    // A failed bind may still name an account; both the exception and the id "other-9" must reach
    // the listener.
    Heards bound(frame);
    const JavaValue failure = Failure("31");
    KitFake::Script(
        kVessraBind, "bind",
        Answer::Call("onComplete", {failure, std::string("other-9")}, {kits::ExceptionClass, kString}));
    KivoLogin::shareInstance()->BindToKivoVessra(bound.Bind());
    Frame();
    ASSERT_EQ(bound.Count(), 1u);
    EXPECT_EQ(bound.All()[0].ex->GetObject().object, android::ObjectOf(failure));
    EXPECT_EQ(bound.All()[0].kivoid, "other-9");

    // These platforms accept a request and leave its listener uncalled, so a caller must not wait
    // for an answer from them.
    Heards silent(frame);
    auto login = KivoLogin::shareInstance();
    login->SwitchToGameCenter(silent.Login());
    login->SwitchToAppleAccount(silent.Login());
    login->BindToGameCenter(silent.Bind());
    login->BindToAppleAccount(silent.Bind());
    login->SwitchToWechat(silent.Login());
    login->BindToWechat(silent.Bind());
    Drain();
    Frames(3);
    EXPECT_EQ(silent.Count(), 0u);
    size_t wechat = 0;
    for (const auto& l : logs.Lines()) wechat += l.text == "Call Login Wechat";
    // One line from the switch and one from the bind.
    EXPECT_EQ(wechat, 2u);
}

// Setting one login delegate registers two Java proxies, one at the core class and one at the
// account guideline. An expiry through either is queued for the main thread, so the same session
// reported through both is heard twice.
TEST_F(KivoLoginTest, AnExpiryThroughEachDelegateReachesTheListenerOnItsOwnFrame) {
    std::vector<std::pair<int, std::string>> expired;
    std::vector<std::thread::id> threads;
    KivoLogin::shareInstance()->setLoginDelegate([&](KivoSession session) {
        expired.emplace_back(frame.load(), session.getKivoId());
        threads.push_back(std::this_thread::get_id());
    });
    const auto core = Calls(kits::CoreClass, "setLoginDelegate");
    ASSERT_EQ(core.size(), 1u);
    EXPECT_EQ(ProxyIn(core[0].args[0])->ClassName(), "com.qsk.sdk.account.QSKLoginDelegate");
    const auto guideline = Calls(kGuideline, "setAccountManagementGuidelineDelegate");
    ASSERT_EQ(guideline.size(), 1u);
    const JavaValue session = Session("gone-1");
    // The proxies are called from a separate thread, as a kit may do it.
    std::thread kit([&] {
        ProxyIn(core[0].args[0])->Invoke({"onSessionExpired", {session}, {kits::SessionClass}});
        ProxyIn(guideline[0].args[0])->Invoke({"onSessionExpired", {session}, {kits::SessionClass}});
    });
    // After the join both notices are queued, and the check below shows that neither reached the
    // delegate on that thread.
    kit.join();
    EXPECT_TRUE(expired.empty());
    Frames(2);
    ASSERT_EQ(expired.size(), 2u);
    // One notice in each frame, in the order they came in: the core's in frame 1, the guideline's
    // in frame 2.
    EXPECT_EQ(expired[0], std::make_pair(1, std::string("gone-1")));
    EXPECT_EQ(expired[1], std::make_pair(2, std::string("gone-1")));
    for (const auto& t : threads) EXPECT_EQ(t, std::this_thread::get_id());
}

// Two requests in flight keep their own listeners and scenes; the box is
// the one installed when each check answers.
TEST_F(KivoLoginTest, RequestsSideBySideShareOnlyTheBoxReadWhenTheirCheckAnswers) {
    // Held keeps the guest check unanswered until Release, so the box can be changed between the
    // two answers.
    KitFake::Script(kGuest, "checkCandidate",
                    Answer::Call("onComplete", {kits::MakeNoException(), true, std::string("g-1")},
                                 {kits::ExceptionClass, "boolean", kObject})
                        .Held());
    LogsIn(kGuest, "login", Session("g-1"));
    Check(kThird, false, "k-1");
    LogsIn(kThird, "createAndLogin", Session("k-1", "GOOGLE_PLAY"));
    GoogleToken("g3");
    Heards guest(frame), google(frame);
    KivoLogin::shareInstance()->GuestLogin(guest.Login());
    KivoLogin::shareInstance()->SwitchToGooglePlay(google.Login());
    // Installed after both started, before either check answered.
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    InstallBox();
    Frame();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].type, KivoLoginType::GOOGLE_PLAY);
    // Taken away before the guest check answers, so that request finds no box and logs in without
    // a question.
    KivoLogin::shareInstance()->setCheckStateBox(nullptr);
    KitFake::Release(kGuest, "checkCandidate");
    Drain();
    EXPECT_EQ(questions.size(), 1u);
    ASSERT_EQ(guest.Count(), 1u);
    EXPECT_EQ(guest.All()[0].session->getKivoId(), "g-1");
    // The Google request is still waiting for its reply; the guest login finishing must not answer
    // it.
    EXPECT_EQ(google.Count(), 0u);
    // The stored answer works although its box is no longer installed, and it leads to k-1 through
    // the Google request's own listener.
    questions[0].answer(true);
    Drain();
    ASSERT_EQ(google.Count(), 1u);
    EXPECT_EQ(google.All()[0].session->getKivoId(), "k-1");
    EXPECT_EQ(guest.Count(), 1u);
}

// Three flows run side by side: a Huawei switch that succeeds, a Google bind that succeeds and a
// cancelled Facebook login. Their secrets are distinct texts, so a hit in a log line names its
// source.
TEST_F(KivoLoginTest, NoTokenKeyOrRawResultReachesALog) {
    std::vector<std::string> hostLines;
    // The host's log is collected as well, since a line could reach it without passing through the
    // plug-in's own logs.
    Host().AddLogHandler(
        [&](const std::string& text, const std::string&, host::LogType) { hostLines.push_back(text); });
    KitFake::Script(
        kits::HuaweiSDKWrapClass, "signIn",
        Answer::Call("onSuccess", {std::string("HW-ACCESS-TOKEN"), std::string("Hana")}, {kString, kString})
            .On(Where::Plugin));
    std::vector<JavaValue> player = {std::string("OPEN-ID"),   std::string("HW-PLAYER-TOKEN"),
                                     std::string("Hana"),      std::string("GAME-AUTH-SIGN"),
                                     std::string("TS"),        std::string("3"),
                                     std::string("PLAYER-ID"), std::string("UNION-ID"),
                                     std::string("OPEN-SIGN")};
    KitFake::Script(
        kits::HuaweiSDKWrapClass, "getGamePlayer",
        Answer::Call("onSuccess", player, std::vector<std::string>(9, kString)).On(Where::Plugin));
    Check(kThird, true, "h-2");
    LogsIn(kThird, "login", Session("h-2", "HUAWEI"));
    KivoLogin::shareInstance()->SwitchToHuawei(heard.Login());
    GoogleToken("GOOGLE-ID-TOKEN");
    KitFake::Script(kThirdBind, "bind",
                    Answer::Call("onComplete", {kits::MakeNoException(), std::string("b-1")},
                                 {kits::ExceptionClass, kString}));
    KivoLogin::shareInstance()->BindToGooglePlay(heard.Bind());
    FacebookKit::SetInitialized(true);
    FacebookKit::ScriptLogin(kits::FacebookLoginResult{"", true, "{\"t\":\"FB-RAW-TOKEN\"}", std::nullopt});
    KivoLogin::shareInstance()->SwitchToFacebook(heard.Login());
    Drain();
    Frames(2);
    // All three must have answered; otherwise the search below could pass because a flow stopped
    // before it had anything to log.
    ASSERT_EQ(heard.Count(), 3u);
    // The display name may be logged, and this line shows that the sign-in did write to the log.
    EXPECT_TRUE(logs.Contains("LoginHuawei succeed: true displayName: Hana errorCode: 0"));
    std::vector<std::string> all = hostLines;
    for (const auto& l : logs.Lines()) all.push_back(l.text);
    // Searches for the secret anywhere in a line, so one embedded in a longer message is found
    // too. The last text is the access key that Session built for user h-2.
    for (const auto& text : all)
        for (const char* secret : {"HW-ACCESS-TOKEN", "HW-PLAYER-TOKEN", "GAME-AUTH-SIGN", "OPEN-SIGN",
                                   "GOOGLE-ID-TOKEN", "FB-RAW-TOKEN", "access-h-2"})
            EXPECT_EQ(text.find(secret), std::string::npos) << text;
}

// The Huawei player answers on the plug-in's thread, whose continuation
// takes the account guideline and its scenes there, while the main thread
// takes them for a guest login: clean under ThreadSanitizer.
TEST_F(KivoLoginTest, AHuaweiSwitchOnThePlugInThreadRacesNothingWithAGuestLogin) {
    // Scripted for the plug-in's thread, which is the default of HuaweiPlayer, so the profile is
    // built and the check started there.
    HuaweiPlayer();
    Check(kThird, true, "h-3");
    LogsIn(kThird, "login", Session("h-3", "HUAWEI"));
    Check(kGuest, true, "g-3");
    LogsIn(kGuest, "login", Session("g-3"));
    Heards huawei(frame), guest(frame);
    // Several rounds without a frame in between let the two threads overlap more often.
    for (int i = 0; i < 5; ++i) {
        KivoLogin::shareInstance()->SwitchByThirdAccount(KivoLoginType::HUAWEI, "", huawei.Login());
        KivoLogin::shareInstance()->GuestLogin(guest.Login());
    }
    Drain();
    Frames(2);
    EXPECT_EQ(huawei.Count(), 5u);
    EXPECT_EQ(guest.Count(), 5u);
    // A successful login comes back on the main thread even though it was started on the
    // plug-in's; sign-in failures, by contrast, are answered where they occur.
    for (const auto& h : huawei.All()) EXPECT_EQ(h.thread, std::this_thread::get_id());
}

}  // namespace
}  // namespace publishertest
