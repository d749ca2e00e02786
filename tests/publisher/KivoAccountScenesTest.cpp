// The account-management guideline, its scene containers and scenes over the
// kit fake: what each operation asks of the kit, and how each answer reaches
// its callback, wrapped, on the main thread, one per frame, in kit order.
#include <atomic>
#include <optional>
#include <thread>

#include "KivoBridgeFixture.h"
#include "KivoSceneClasses.h"
#include "platform/android/JavaBuiltins.h"
#include "platform/kits/KitCatalogue.h"
#include "platform/kits/KitFake.h"
#include "publisher/KivoAccountManagementGuideline.h"

namespace publishertest {
namespace {

using android::JavaValue;
using kits::Answer;
using kits::KitFake;
using kits::Where;

constexpr const char* kSessionType = "com.qsk.sdk.account.QSKSession";
// The session built in SetUp carries this key, so a log line that prints the session's fields can
// be recognised by it.
constexpr const char* kAccessKey = "scene-access-key-5501";

// What one callback heard, and on which thread.
struct Heard {
    // The count tells a callback that was not called from one that was called with empty values.
    // The optional members do the same for each value, so a bound flag of false is not mistaken
    // for silence.
    int calls = 0;
    android::JavaRef ex;
    std::optional<bool> hasBound;
    std::optional<std::string> text;
    std::optional<KivoSession> session;
    std::thread::id thread;

    // The returned function writes through this, so the Heard object must stay alive until the
    // frames that deliver its answer have run. The same goes for Login and Bind.
    KivoSceneCallbacks::Check Check() {
        return [this](KivoException e, bool bound, std::optional<std::string> id) {
            Note(e);
            hasBound = bound;
            text = id;
        };
    }
    KivoSceneCallbacks::Login Login() {
        return [this](KivoException e, KivoSession s) {
            Note(e);
            session = s;
        };
    }
    // A bind hands over a plain string, whereas a check hands over an optional one. Both land in
    // text, so a bind without a result shows as an empty text and not as no value.
    KivoSceneCallbacks::Bind Bind() {
        return [this](KivoException e, std::string t) {
            Note(e);
            text = t;
        };
    }
    void Note(const KivoException& e) {
        ++calls;
        ex = e.GetObject();
        thread = std::this_thread::get_id();
    }
};

class KivoAccountScenesTest : public KivoBridgeFixture {
protected:
    void SetUp() override {
        KivoBridgeFixture::SetUp();
        // The result of a check is held in a static member and would outlive the test that made
        // it. It is reset before and after each test, because a kept context would let a login
        // through where none is expected.
        KivoVessraLoginScene::mLoginResult.reset();
        KivoSDK::shareInstance();
        // The lambda is called on the spot, so the fields can be filled by name within the
        // argument. The user id kivo-42 is what the tests later read back through getKivoId.
        session = kits::MakeSession([] {
            kits::SessionFields f;
            f.userId = "kivo-42";
            f.accessKey = kAccessKey;
            f.loginType = "QSK_ACCOUNT";
            return f;
        }());
        // Success is reported with an exception object and not with null. Callbacks are expected
        // to receive this same object in their wrapper.
        ex = kits::MakeNoException();
    }
    void TearDown() override {
        KivoVessraLoginScene::mLoginResult.reset();
        // The supported types are static too. Clearing them withdraws a list set by one test, so
        // that the loadUser test finds the four default names whatever ran before it.
        KivoAccountManagerGuidelineCompatProxy::setSupportTypes({});
        KivoBridgeFixture::TearDown();
    }
    // The scene is fetched through the guideline on each call, which itself leaves an entry in the
    // journal. Tests that examine the whole journal must fetch their scenes before clearing it.
    static KivoAccountLoginScene LoginScene() {
        return KivoAccountManagementGuideline::shareInstance()->getAccountLoginScene();
    }
    static KivoAccountBindScene BindScene() {
        return KivoAccountManagementGuideline::shareInstance()->getAccountBindScene();
    }
    // The kit answers on its own thread; the answer waits in the queue.
    void Answers(const char* cls, const char* method, std::vector<JavaValue> args,
                 std::vector<std::string> types, int kitThread = 0) {
        // The arguments and the type names run in parallel and describe one onComplete call on the
        // listener. The answer is given when the named method is called, so it has to be scripted
        // before the operation starts.
        auto answer = Answer::Call("onComplete", std::move(args), std::move(types)).On(Where::Kit);
        answer.kitThread = kitThread;
        KitFake::Script(cls, method, answer);
    }
    // This waits for the Java threads alone. Callbacks stay queued until a frame is pumped, which
    // is why tests settle first and pump afterwards. A failed assertion here leaves this function,
    // not the calling test.
    static void Settle() { ASSERT_TRUE(android::JavaThreads::WaitIdle()); }
    // The adapter the kit was handed last by `method`, as its last argument.
    static std::shared_ptr<android::JavaObject> AdapterOf(const char* cls, const char* method) {
        auto calls = Calls(cls, method);
        // The null result lets a caller assert that an adapter was passed at all. Where several
        // calls were made, the latest one is used.
        if (calls.empty() || calls.back().args.empty()) return nullptr;
        return android::ObjectOf(calls.back().args.back());
    }

    JavaValue session;
    JavaValue ex;
};

TEST_F(KivoAccountScenesTest, EveryOperationTakesTheGuidelinePreparedNow) {
    // Two guidelines with different ids are prepared in turn while the same wrapper stays in use.
    // If the wrapper kept the first one, the bind scene would be requested from the wrong object
    // and the id below would not match.
    auto first = kits::NewKitObject(kGuideline);
    auto second = kits::NewKitObject(kGuideline);
    KitFake::Script(kits::CoreClass, "getPreparedAccountManagementGuideline", Answer::Value(first));
    auto guideline = KivoAccountManagementGuideline::shareInstance();
    guideline->getAccountLoginScene();
    KitFake::Script(kits::CoreClass, "getPreparedAccountManagementGuideline", Answer::Value(second));
    guideline->getAccountBindScene();
    const auto login = Calls(kGuideline, "getAccountLoginScene");
    const auto bind = Calls(kGuideline, "getAccountBindScene");
    ASSERT_EQ(login.size(), 1u);
    ASSERT_EQ(bind.size(), 1u);
    EXPECT_EQ(login[0].objectId, android::ObjectOf(first)->Id());
    EXPECT_EQ(bind[0].objectId, android::ObjectOf(second)->Id());
    const JavaValue application = FrameWork::ActivityBridge::getApplication();
    // Without this check, a missing application would equal a null argument and the two
    // comparisons below would pass for nothing.
    ASSERT_FALSE(android::IsNull(application));
    EXPECT_EQ(login[0].args, std::vector<JavaValue>{application});
    EXPECT_EQ(bind[0].args, std::vector<JavaValue>{application});
}

TEST_F(KivoAccountScenesTest, LoadUserSendsTheSupportedTypesThenLoads) {
    auto profile = kits::NewKitObject("com.qsk.sdk.account.QSKUserProfile");
    Answers(kGuideline, "loadUser", {ex, profile},
            {kits::ExceptionClass, "com.qsk.sdk.account.QSKUserProfile"});
    // The proxy is asked for the current session further down, and this is the object it has to
    // return.
    KitFake::Script("com.qsk.sdk.account.QSKSessionManager", "currentSession", Answer::Value(session));
    auto guideline = KivoAccountManagementGuideline::shareInstance();
    std::optional<KivoUserProfile> heard;
    std::thread::id thread;
    guideline->loadUser([&](KivoException, KivoUserProfile p) {
        heard = p;
        thread = std::this_thread::get_id();
    });
    std::vector<std::string> order;
    // The proxy must reach the kit before the load begins, since that is where the kit gets the
    // supported types. The journal is narrowed to the guideline's own calls to show that order.
    for (const auto& e : android::JavaJournal::Entries())
        if (e.className == kGuideline) order.push_back(e.method);
    EXPECT_EQ(order, (std::vector<std::string>{"setCompatProxy", "loadUser"}));
    auto proxy = AdapterOf(kGuideline, "setCompatProxy");
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->ClassName(), KivoAccountManagerGuidelineCompatProxy::Interface);
    // The guideline keeps hold of the proxy it handed over, and it is the same object, not a
    // second one with equal content.
    EXPECT_EQ(proxy, guideline->mCompatProxy);
    EXPECT_EQ(AdapterOf(kGuideline, "loadUser")->ClassName(),
              KivoAccountManagementGuideline::KivoAccountManagementGuidelineListener::Interface);

    // The kit asks the proxy from one of its threads.
    JavaValue types, current;
    // The lambda writes to locals by reference, so they may be read only after Settle has waited
    // for the kit thread to finish.
    android::JavaThreads::Post(android::JavaThreads::Which::Kit, [&] {
        types = android::InvokeProxy(android::Ref(proxy), {"getSupportedLoginTypes", {}, {}});
        current = android::InvokeProxy(android::Ref(proxy), {"getKivoSession", {}, {}});
    });
    Settle();
    auto list = android::ObjectOf(types);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->ClassName(), "java.util.ArrayList");
    std::vector<std::string> texts;
    const int64_t size = KivoCall::Number(list->Call("size"));
    for (int32_t i = 0; i < size; ++i) texts.push_back(KivoCall::Text(list->Call("get", {i})));
    // These are the default names in their fixed order, as this test sets no list of its own.
    EXPECT_EQ(texts, (std::vector<std::string>{"guest", "facebook", "kivoaccount", "googleplus"}));
    EXPECT_EQ(android::ObjectOf(current), android::ObjectOf(session));

    // The kit has already answered by now, yet the callback must wait for the frame. It then runs
    // on the thread that pumps it.
    EXPECT_FALSE(heard);
    driver->PumpFrames(1);
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->GetObject().object, android::ObjectOf(profile));
    EXPECT_EQ(thread, std::this_thread::get_id());
}

TEST_F(KivoAccountScenesTest, ACachedProfileOfTheCurrentSessionAnswersAtOnce) {
    KitFake::Script("com.qsk.sdk.account.QSKSessionManager", "currentSession", Answer::Value(session));
    auto profile = kits::NewKitObject("com.qsk.sdk.account.QSKUserProfile");
    // The list sits behind a shared pointer so that the scripted method reads whatever it holds at
    // the time of the call. The test can then empty the bindings later without scripting the
    // profile again.
    auto bindings = std::make_shared<JavaValue>(
        kits::MakeList({kits::NewKitObject("com.qsk.sdk.account.QSKUserBindingProfile")}));
    auto object = android::ObjectOf(profile);
    object->Script("getBindingProfiles", [bindings](const std::vector<JavaValue>&) { return *bindings; });
    // The user id equals that of the session. The login type is given as qskaccount, while the
    // session was made with QSK_ACCOUNT, and the two still have to count as the same login for the
    // cached profile to be used.
    object->Script("getUserId",
                   [](const std::vector<JavaValue>&) { return JavaValue(std::string("kivo-42")); });
    object->Script("getLoginType",
                   [](const std::vector<JavaValue>&) { return JavaValue(std::string("qskaccount")); });
    KitFake::Script(kGuideline, "getUserProfile", Answer::Value(profile));
    int calls = 0;
    std::optional<KivoException> heardEx;
    KivoAccountManagementGuideline::loadUserFromServerOrCache([&](KivoException e, KivoUserProfile p) {
        ++calls;
        heardEx = e;
        EXPECT_EQ(p.GetObject().object, object);
    });
    // No frame has been pumped so far, so the callback ran inside the call itself and did not go
    // through the queue.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(heardEx->isNull());
    EXPECT_TRUE(Calls(kGuideline, "loadUser").empty());

    *bindings = kits::MakeList({});
    // The user still matches, but the profile now has no bindings, so it is not used and the kit
    // is asked to load one. No answer is scripted for that load, so the count stays at 1.
    KivoAccountManagementGuideline::loadUserFromServerOrCache(
        [&](KivoException, KivoUserProfile) { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Calls(kGuideline, "loadUser").size(), 1u);
}

TEST_F(KivoAccountScenesTest, GuestAndThirdPartyScenesDeliverTheirPairs) {
    // The kit declares the candidate as a plain object, so its id is taken from toString. For this
    // object the callback gets "kivo-77", while the null candidate of the guest check gives no
    // value at all.
    auto named = std::make_shared<android::JavaObject>("com.qsk.sdk.account.QSKCandidate");
    named->Define("toString",
                  [](const std::vector<JavaValue>&) { return JavaValue(std::string("kivo-77")); });
    KivoThirdPartyAuthorizationProfile profile;
    profile.setPlatform("facebook");

    Heard guestCheck;
    Answers(kGuest, "checkCandidate", {ex, true, android::JavaRef{}},
            {kits::ExceptionClass, "boolean", "java.lang.Object"});
    LoginScene().getGuestLoginScene().checkCandidate(guestCheck.Check());
    EXPECT_EQ(AdapterOf(kGuest, "checkCandidate")->ClassName(), KivoGuestLoginCheckingListener::Interface);
    Heard thirdCheck;
    Answers(kThird, "checkCandidate", {ex, false, android::Ref(named)},
            {kits::ExceptionClass, "boolean", "java.lang.Object"});
    LoginScene().getThirdPartyAccountLoginScene().checkCandidate(profile, thirdCheck.Check());
    // The third-party operations take the authorization profile first and the listener last. The
    // guest ones have no profile to pass.
    const auto thirdArgs = Calls(kThird, "checkCandidate").back().args;
    ASSERT_EQ(thirdArgs.size(), 2u);
    EXPECT_EQ(thirdArgs[0], profile.Value());
    Settle();
    // One answer is delivered per frame, so the two checks need two frames. The login rounds below
    // pump two for the same reason.
    driver->PumpFrames(2);
    ASSERT_EQ(guestCheck.calls, 1);
    EXPECT_EQ(guestCheck.ex.object, android::ObjectOf(ex));
    EXPECT_EQ(guestCheck.hasBound, true);
    EXPECT_FALSE(guestCheck.text);
    ASSERT_EQ(thirdCheck.calls, 1);
    EXPECT_EQ(thirdCheck.hasBound, false);
    EXPECT_EQ(thirdCheck.text, "kivo-77");

    const std::vector<std::string> loginTypes = {kits::ExceptionClass, kSessionType};
    for (const char* method : {"login", "createAndLogin"}) {
        // Both objects are new in each round, so a count of 1 belongs to the method under test and
        // not to the round before.
        Heard guest, third;
        Answers(kGuest, method, {ex, session}, loginTypes);
        Answers(kThird, method, {ex, session}, loginTypes);
        auto guestScene = LoginScene().getGuestLoginScene();
        auto thirdScene = LoginScene().getThirdPartyAccountLoginScene();
        if (std::string(method) == "login") {
            guestScene.login(guest.Login());
            thirdScene.login(profile, third.Login());
        } else {
            guestScene.createAndLogin(guest.Login());
            thirdScene.createAndLogin(profile, third.Login());
        }
        EXPECT_EQ(Calls(kThird, method).back().args[0], profile.Value()) << method;
        Settle();
        driver->PumpFrames(2);
        // The wrapper must hold the session object the kit gave. Reading the id through it shows
        // that the wrapper also works, not just that the reference was passed on.
        for (Heard* h : {&guest, &third}) {
            ASSERT_EQ(h->calls, 1) << method;
            EXPECT_EQ(h->session->GetObject().object, android::ObjectOf(session));
            EXPECT_EQ(h->session->getKivoId(), "kivo-42");
        }
    }
    // The guest scene uses a separate listener interface for createAndLogin, so an adapter for one
    // operation cannot stand in for the other.
    EXPECT_EQ(AdapterOf(kGuest, "createAndLogin")->ClassName(), KivoGuestCreateAndLoginListener::Interface);
    EXPECT_EQ(AdapterOf(kThird, "login")->ClassName(), KivoThirdPartyAccountLoginListener::Interface);
}

TEST_F(KivoAccountScenesTest, BindsDeliverTheTextOrTheEmptyText) {
    KivoThirdPartyAuthorizationProfile profile;
    const auto activity = FrameWork::ActivityBridge::currentActivity();
    // The kit's second argument may be a string or some other object. The string "k9" is passed on
    // as it is, while the map is not turned into text and gives an empty string. Entry i of
    // expected belongs to form i.
    const std::pair<std::vector<JavaValue>, std::vector<std::string>> forms[] = {
        {{ex, std::string("k9")}, {kits::ExceptionClass, "java.lang.String"}},
        {{ex, android::Ref(android::NewHashMap())}, {kits::ExceptionClass, "java.lang.Object"}}};
    std::vector<std::string> expected = {"k9", ""};
    for (size_t i = 0; i < 2; ++i) {
        Heard third, vessra;
        Answers(kThirdBind, "bind", forms[i].first, forms[i].second);
        Answers(kVessraBind, "bind", forms[i].first, forms[i].second);
        // The journal is cleared in each round, otherwise the second one would list setBehavior
        // and bind twice.
        android::JavaJournal::Clear();
        BindScene().getThirdPartyAccountBindingScene().bind(profile, third.Bind());
        BindScene().getKivoVessraBindingScene().bind(vessra.Bind());
        EXPECT_EQ(Calls(kThirdBind, "bind").back().args[0], profile.Value());
        std::vector<std::string> order;
        for (const auto& e : android::JavaJournal::Entries())
            if (e.className == kVessraBind) order.push_back(e.method);
        EXPECT_EQ(order, (std::vector<std::string>{"setBehavior", "bind"}));
        // The activity is passed first because this bind opens from it, and the listener last. The
        // behaviour must already be set when the bind starts, as the order above shows.
        const auto args = Calls(kVessraBind, "bind").back().args;
        ASSERT_EQ(args.size(), 2u);
        EXPECT_EQ(args[0], JavaValue(activity));
        EXPECT_EQ(android::ObjectOf(args[1])->ClassName(), KivoVessraBindingListener::Interface);
        Settle();
        driver->PumpFrames(2);
        EXPECT_EQ(third.text, expected[i]);
        EXPECT_EQ(vessra.text, expected[i]);
    }
}

TEST_F(KivoAccountScenesTest, AVessraCheckKeepsTheLoginContextThatTheLoginUses) {
    auto vessra = LoginScene().getKivoVessraLoginScene();
    // No check has run yet, so there is no login context to call. Both operations then ask nothing
    // of the kit, and the last line of the test confirms that their callbacks stayed silent.
    Heard early;
    vessra.login(early.Login());
    vessra.createAndLogin(early.Login());
    EXPECT_TRUE(Calls(kVessraContext, "login").empty());
    EXPECT_TRUE(Calls(kVessraContext, "createAndLogin").empty());

    auto context = kits::NewKitObject(kVessraContext);
    // The check result carries three things: the bound flag and the user id, which go to the
    // callback, and the context, which is kept for a later login.
    auto result =
        std::make_shared<android::JavaObject>("com.qsk.sdk.account.vessra.bean.QSKVessraLoginResult");
    result->Define("isHasBound", [](const std::vector<JavaValue>&) { return JavaValue(true); });
    result->Define("getUserId", [](const std::vector<JavaValue>&) { return JavaValue(std::string("v-5")); });
    result->Define("getContext", [context](const std::vector<JavaValue>&) { return context; });
    const std::vector<std::string> checkTypes = {kits::ExceptionClass, result->ClassName()};
    Heard check;
    Answers(kVessra, "checkCandidate", {ex, android::Ref(result)}, checkTypes);
    android::JavaJournal::Clear();
    vessra.checkCandidate(check.Check());
    const auto behavior = Calls(kVessra, "setBehavior");
    ASSERT_EQ(behavior.size(), 1u);
    // Enum constants are compared as objects, so this must be the kit's own constant and not just
    // one with an equal name.
    EXPECT_EQ(android::ObjectOf(behavior[0].args[0]),
              android::ObjectOf(kits::EnumConstant(KivoVessraLoginScene::BehaviorClassName,
                                                   "QSKVessraLoginBehaviorBrowser")));
    const auto checkArgs = Calls(kVessra, "checkCandidate").back().args;
    ASSERT_EQ(checkArgs.size(), 2u);
    EXPECT_EQ(checkArgs[0], JavaValue(FrameWork::ActivityBridge::currentActivity()));
    Settle();
    // The frame delivers the check to its callback. The login further down relies on the context
    // that came with this answer.
    driver->PumpFrames(1);
    ASSERT_EQ(check.calls, 1);
    EXPECT_EQ(check.hasBound, true);
    EXPECT_EQ(check.text, "v-5");

    // A check without result answers (false, "") and leaves the context.
    Heard empty;
    Answers(kVessra, "checkCandidate", {ex, android::JavaRef{}}, checkTypes);
    vessra.checkCandidate(empty.Check());
    Settle();
    driver->PumpFrames(1);
    ASSERT_EQ(empty.calls, 1);
    // A missing result becomes false with an empty text. This differs from the guest check, where
    // a null candidate gives no value.
    EXPECT_EQ(empty.hasBound, false);
    EXPECT_EQ(empty.text, "");

    Heard login;
    Answers(kVessraContext, "login", {ex, session}, {kits::ExceptionClass, kSessionType});
    // The login goes through a newly fetched scene, so the context cannot have been kept in the
    // earlier wrapper. It also has to survive the empty check in between, and the id below shows
    // that it is still the first one.
    LoginScene().getKivoVessraLoginScene().login(login.Login());
    const auto onContext = Calls(kVessraContext, "login");
    ASSERT_EQ(onContext.size(), 1u);
    EXPECT_EQ(onContext[0].objectId, android::ObjectOf(context)->Id());
    EXPECT_EQ(android::ObjectOf(onContext[0].args[0])->ClassName(), KivoVessraLoginListener::Interface);
    Settle();
    driver->PumpFrames(1);
    ASSERT_EQ(login.calls, 1);
    EXPECT_EQ(login.session->getKivoId(), "kivo-42");
    EXPECT_EQ(early.calls, 0);
}

TEST_F(KivoAccountScenesTest, GameCenterAndAppleScenesStaySilent) {
    // Both parent scenes are fetched before the journal is cleared, because fetching them does
    // call the kit. Everything recorded after that comes from the Game Center and Apple scenes.
    auto login = LoginScene();
    auto bind = BindScene();
    android::JavaJournal::Clear();
    Heard heard;
    auto gameCenter = login.getGameCenterLoginScene();
    auto apple = login.getKivoAppleAccountLoginScene();
    // These wrappers hold no kit object, yet callers may still use them. Each operation returns
    // quietly without a kit call and without an answer, so a caller must not wait for its
    // callback.
    EXPECT_TRUE(gameCenter.isNull());
    EXPECT_TRUE(apple.isNull());
    gameCenter.checkCandidate(heard.Check());
    gameCenter.login(heard.Login());
    gameCenter.createAndLogin(heard.Login());
    apple.checkCandidate(heard.Check());
    apple.login(heard.Login());
    apple.createAndLogin(heard.Login());
    bind.getGameCenterBindingScene().bind(heard.Bind());
    bind.getKivoAppleAccountBindingScene().bind(heard.Bind());
    Settle();
    driver->PumpFrames(3);
    // The whole journal must be empty, which covers the bind scenes as well and also rules out
    // calls to classes this test does not name.
    EXPECT_EQ(android::JavaJournal::Size(), 0u);
    EXPECT_EQ(heard.calls, 0);
}

TEST_F(KivoAccountScenesTest, ASessionExpiryCallsTheDelegateOnceOnTheMainThread) {
    auto guideline = KivoAccountManagementGuideline::shareInstance();
    std::vector<KivoSession> expired;
    std::thread::id thread;
    guideline->setAccountManagementGuidelineDelegate([&](KivoSession s) {
        expired.push_back(s);
        thread = std::this_thread::get_id();
    });
    // The kit is given an adapter and not the callback itself. The test keeps that adapter in
    // order to play the kit's part below.
    auto delegate = AdapterOf(kGuideline, "setAccountManagementGuidelineDelegate");
    ASSERT_TRUE(delegate);
    EXPECT_EQ(delegate->ClassName(),
              KivoAccountManagementGuideline::KivoAccountManagementGuidelineDelegate::Interface);
    // The expiry is raised on a kit thread, so the matching thread id at the end proves that it
    // was carried over to the main thread.
    android::JavaThreads::Post(android::JavaThreads::Which::Kit, [&] {
        android::InvokeProxy(android::Ref(delegate), {"onSessionExpired", {session}, {kSessionType}});
    });
    Settle();
    // More frames are run than there are events, so a second delivery of the same expiry would be
    // noticed.
    driver->PumpFrames(3);
    ASSERT_EQ(expired.size(), 1u);
    EXPECT_EQ(expired[0].GetObject().object, android::ObjectOf(session));
    EXPECT_EQ(thread, std::this_thread::get_id());
}

// Answers from three kit threads reach their callbacks one per frame, in
// the order the kit gave them.
TEST_F(KivoAccountScenesTest, AnswersFromSeveralKitThreadsArriveInKitOrder) {
    std::vector<std::string> order;
    std::vector<std::thread::id> threads;
    // The name and the thread are noted together, so the order and the thread of each delivery can
    // be checked after the last frame.
    auto note = [&](const char* what) {
        order.push_back(what);
        threads.push_back(std::this_thread::get_id());
    };
    KivoThirdPartyAuthorizationProfile profile;
    Answers(kGuest, "checkCandidate", {ex, false, android::JavaRef{}},
            {kits::ExceptionClass, "boolean", "java.lang.Object"}, 1);
    LoginScene().getGuestLoginScene().checkCandidate(
        [&](KivoException, bool, std::optional<std::string>) { note("check"); });
    // Waiting after each request fixes the order in which the kit answers. Without it the three
    // kit threads would race, and the expected order would be a matter of luck.
    Settle();
    Answers(kGuest, "login", {ex, session}, {kits::ExceptionClass, kSessionType}, 2);
    LoginScene().getGuestLoginScene().login([&](KivoException, KivoSession) { note("login"); });
    Settle();
    Answers(kThirdBind, "bind", {ex, std::string("k9")}, {kits::ExceptionClass, "java.lang.String"}, 3);
    BindScene().getThirdPartyAccountBindingScene().bind(profile,
                                                        [&](KivoException, std::string) { note("bind"); });
    Settle();
    // All three answers are waiting and none has been delivered, although they came from different
    // threads.
    EXPECT_EQ(KivoSDK::QueuedCount(), 3u);
    // After frame 1 just the check has been heard, after frame 2 the login as well, and after
    // frame 3 the bind. Pumping frame by frame shows the limit of one delivery per frame, which a
    // single longer run would hide.
    for (size_t frame = 1; frame <= 3; ++frame) {
        driver->PumpFrames(1);
        EXPECT_EQ(order.size(), frame);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"check", "login", "bind"}));
    for (const auto& t : threads) EXPECT_EQ(t, std::this_thread::get_id());
}

// Adapters without callback drop what the kit answers.
TEST_F(KivoAccountScenesTest, AnAdapterWithoutCallbackPostsNothing) {
    // The answers are scripted even though nobody listens, so the kit really does call the
    // adapters and the empty queue is their doing.
    Answers(kGuest, "checkCandidate", {ex, true, android::JavaRef{}},
            {kits::ExceptionClass, "boolean", "java.lang.Object"});
    Answers(kGuest, "login", {ex, session}, {kits::ExceptionClass, kSessionType});
    Answers(kGuideline, "loadUser", {ex, android::JavaRef{}},
            {kits::ExceptionClass, "com.qsk.sdk.account.QSKUserProfile"});
    auto guest = LoginScene().getGuestLoginScene();
    guest.checkCandidate(nullptr);
    guest.login(nullptr);
    KivoAccountManagementGuideline::shareInstance()->loadUser(nullptr);
    Settle();
    // Nothing is queued, so an answer without a listener does not use up a frame that another one
    // could have had.
    EXPECT_EQ(KivoSDK::QueuedCount(), 0u);
    // The login answer above carried the session with its access key, so this also shows that a
    // dropped answer is not written to the log with its contents.
    for (const auto& line : logs.Lines())
        EXPECT_EQ(line.text.find(kAccessKey), std::string::npos) << line.text;
}

// The kit reads the supported types from its own threads while the main
// thread replaces them: every read is one whole list, old or new.
TEST_F(KivoAccountScenesTest, AKitThreadReadsTheSupportedTypesWhole) {
    // The lists differ in length and share no name, so a mixture of the two can equal neither of
    // them.
    const std::vector<std::string> a = {"guest", "facebook"};
    const std::vector<std::string> b = {"kivoaccount", "googleplus", "wechat"};
    // A first list is set before the reader starts. Otherwise the first read could return the
    // default names, which match neither list and would be counted as torn.
    KivoAccountManagerGuidelineCompatProxy::setSupportTypes(a);
    // This proxy is made directly and not taken from the guideline. It sees the replaced types all
    // the same, since they are held per class and not per object.
    auto proxy = android::Ref(std::make_shared<KivoAccountManagerGuidelineCompatProxy>());
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0}, reads{0};
    std::thread reader([&] {
        while (!stop.load()) {
            auto list = android::ObjectOf(android::InvokeProxy(proxy, {"getSupportedLoginTypes", {}, {}}));
            std::vector<std::string> texts;
            // The size and the elements are read in separate calls while the types keep changing.
            // That works only if the list returned is a snapshot, which later replacements do not
            // touch.
            const int64_t size = KivoCall::Number(list->Call("size"));
            for (int32_t i = 0; i < size; ++i) texts.push_back(KivoCall::Text(list->Call("get", {i})));
            if (texts != a && texts != b) ++torn;
            ++reads;
        }
    });
    // The loop makes at least 2000 replacements and goes on until 50 reads are done, so a reader
    // thread that starts late still overlaps with the changes. Even rounds set b and odd rounds
    // set a.
    for (int i = 0; i < 2000 || reads.load() < 50; ++i)
        KivoAccountManagerGuidelineCompatProxy::setSupportTypes(i % 2 ? a : b);
    stop = true;
    // The reader uses the test's locals by reference, so it must have ended before they go away.
    // Joining also makes the torn count final before it is checked.
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

}  // namespace
}  // namespace publishertest
