// The session, user and binding profiles and the authorization profiles, as
// they read over the kit fake, and the guest bind state built on them.
#include <optional>
#include <thread>

#include "KivoBridgeFixture.h"
#include "platform/android/JavaBuiltins.h"
#include "platform/kits/KitCatalogue.h"
#include "platform/kits/KitFake.h"
#include "publisher/KivoLoginTypes.h"
#include "publisher/KivoThirdPartyAuthorizationProfile.h"
#include "publisher/KivoUserProfile.h"

namespace publishertest {
namespace {

using android::JavaValue;
using kits::Answer;
using kits::KitFake;
using kits::Where;

// Checks how session, user, binding and authorization wrappers read the objects of the kit fake.
// Fields, Binding and FakeProfile build the kit's side, the wrappers are laid over those objects,
// and the results are compared with the scripted answers or with the Java journal. Tests that
// count journal entries clear the journal first or filter it by class and method. The key and
// device constants double as markers: they go in through the fake and must not come out in a log
// line. The last test combines device id and guest bindings into the bind state.
constexpr const char* kManager = "com.qsk.sdk.account.QSKSessionManager";
constexpr const char* kUserProfile = "com.qsk.sdk.account.QSKUserProfile";
constexpr const char* kBinding = "com.qsk.sdk.account.QSKUserBindingProfile";
constexpr const char* kAccessKey = "access-key-secret-9f8e";
constexpr const char* kThirdKey = "third-access-secret-77aa";
constexpr const char* kDevice = "DEVICE-5c1d2e3f";

// By default a bound, unexpired session of user kivo-42. Only the login type must be given, as the
// tests vary it most.
kits::SessionFields Fields(std::string loginType, bool hasBind = true, bool expired = false) {
    kits::SessionFields f;
    f.userId = "kivo-42";
    f.accessKey = kAccessKey;
    f.hasBind = hasBind;
    f.expired = expired;
    f.thirdPlatformId = "fb-7";
    f.thirdPlatformAccessKey = kThirdKey;
    f.loginType = std::move(loginType);
    return f;
}

// A binding profile object of the kit.
JavaValue Binding(const std::string& type, const std::string& key, bool bound = true,
                  const std::string& name = "Nia") {
    // Each answer is captured by copy, so the object keeps answering after this function has
    // returned. Unless told otherwise the binding is bound and named Nia.
    auto value = kits::NewKitObject(kBinding);
    auto object = android::ObjectOf(value);
    object->Script("getType", [type](const std::vector<JavaValue>&) { return JavaValue(type); });
    object->Script("getKey", [key](const std::vector<JavaValue>&) { return JavaValue(key); });
    object->Script("isHasBound", [bound](const std::vector<JavaValue>&) { return JavaValue(bound); });
    object->Script("getDisplayName", [name](const std::vector<JavaValue>&) { return JavaValue(name); });
    return value;
}

// A user profile object whose binding list the case may replace.
struct FakeProfile {
    JavaValue object = kits::NewKitObject(kUserProfile);
    // Shared with the scripted getBindingProfiles, which reads it at call time. Replacing the
    // value behind the pointer changes the next answer without scripting the object again.
    std::shared_ptr<JavaValue> list = std::make_shared<JavaValue>(kits::MakeList({}));

    // The user id and login type are Java values rather than strings so that a test can pass a
    // null reference for them.
    FakeProfile(std::vector<JavaValue> bindings = {}, JavaValue userId = std::string("kivo-42"),
                JavaValue loginType = std::string("guest")) {
        *list = kits::MakeList(bindings);
        auto o = android::ObjectOf(object);
        // A local copy of the pointer, so the lambda holds the list itself and not this struct.
        // The object may outlive its FakeProfile, as when a test takes .object from a temporary.
        auto l = list;
        o->Script("getBindingProfiles", [l](const std::vector<JavaValue>&) { return *l; });
        o->Script("getUserId", [userId](const std::vector<JavaValue>&) { return userId; });
        o->Script("getLoginType", [loginType](const std::vector<JavaValue>&) { return loginType; });
    }
    // Takes effect on the kit's next getBindingProfiles call; a list that a wrapper has already
    // filled stays as it was.
    void Bindings(std::vector<JavaValue> bindings) { *list = kits::MakeList(bindings); }
};

// Adds to the bridge fixture the two answers that the fake gives for the whole kit, the current
// session and the device id, and a search of the captured log. A later call of either setter
// replaces the earlier answer.
class KivoSessionTest : public KivoBridgeFixture {
protected:
    void CurrentIs(JavaValue session) {
        KitFake::Script(kManager, "currentSession", Answer::Value(std::move(session)));
    }
    void DeviceIs(const std::string& id) { KitFake::Script(kits::CoreClass, "UDID", Answer::Value(id)); }
    // No log line carries any of the fixture's secrets.
    void ExpectNoSecretInLogs(const std::vector<std::string>& secrets) {
        // Sees only the lines captured so far, so it belongs at the end of a test, after the calls
        // that might log.
        for (const auto& line : logs.Lines())
            for (const auto& secret : secrets)
                EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
    }
};

// Two kit names, QSK_ACCOUNT and KIVO_VESSRA, give the same login type. Validity is the reverse of
// the kit's expired flag: expired false reads as valid, expired true as not valid.
TEST_F(KivoSessionTest, SessionValuesReadTheKitsSession) {
    const std::pair<const char*, KivoLoginType> types[] = {{"QSK_ACCOUNT", KivoLoginType::KIVO_VESSRA},
                                                           {"KIVO_VESSRA", KivoLoginType::KIVO_VESSRA},
                                                           {"NONE", KivoLoginType::NONE},
                                                           {"GUEST", KivoLoginType::GUEST}};
    for (const auto& [name, expected] : types)
        EXPECT_EQ(KivoSession(kits::MakeSession(Fields(name))).getLoginType(), expected) << name;
    KivoSession live(kits::MakeSession(Fields("GUEST", true, false)));
    EXPECT_EQ(live.getKivoId(), "kivo-42");
    EXPECT_EQ(live.getAccesskey(), kAccessKey);
    EXPECT_TRUE(live.isHasBind());
    EXPECT_TRUE(live.isValid());
    EXPECT_EQ(live.getThirdPlatformId(), "fb-7");
    EXPECT_EQ(live.getThirdPlatformAccessKey(), kThirdKey);
    EXPECT_FALSE(KivoSession(kits::MakeSession(Fields("GUEST", true, true))).isValid());
}

TEST_F(KivoSessionTest, ASessionWithoutObjectAnswersEmptyAndNeverCallsTheKit) {
    // The bridge is made before the journal is cleared, so that any calls from its creation do not
    // count against the size of zero expected at the end.
    KivoSDK::shareInstance();
    android::JavaJournal::Clear();
    KivoSession none;
    EXPECT_EQ(none.getKivoId(), "");
    EXPECT_EQ(none.getAccesskey(), "");
    EXPECT_EQ(none.getThirdPlatformId(), "");
    EXPECT_FALSE(none.isHasBind());
    EXPECT_FALSE(none.isValid());
    EXPECT_EQ(none.getLoginType(), KivoLoginType::NONE);
    bool heard = false;
    none.requestSSOTokenForWeb([&](KivoException, std::optional<std::string>) { heard = true; });
    // A wrongly posted answer would run on one of these frames, so heard staying false means the
    // listener was dropped rather than delayed.
    driver->PumpFrames(3);
    EXPECT_FALSE(heard);
    EXPECT_EQ(android::JavaJournal::Size(), 0u);
}

TEST_F(KivoSessionTest, TheTextFormHasFourLinesAndNoAccessKey) {
    KivoSession session(kits::MakeSession(Fields("QSK_ACCOUNT", true)));
    // The whole text is compared, so an added line fails as well as a changed one. The login type
    // shows the mapped name: QSK_ACCOUNT goes in, KIVO_VESSRA comes out.
    EXPECT_EQ(session.ToString(),
              "KivoSession Session loginType: KIVO_VESSRA\n"
              "KivoSession Session Kivo Id: kivo-42\n"
              "KivoSession Session bind state: True\n"
              "KivoSession Session thirdPlatformId: fb-7\n");
}

// The wrapper made first must keep its own kit object when the current session changes: before
// still answers kivo-42 while after answers kivo-99.
TEST_F(KivoSessionTest, CurrentSessionWrapsAnewAndInvalidateCallsTheStatic) {
    auto first = kits::MakeSession(Fields("GUEST"));
    CurrentIs(first);
    KivoSession before = KivoSession::currentSession();
    // A lambda called on the spot, to change one field of the usual set before the session is made
    // from it.
    auto second = kits::MakeSession([] {
        auto f = Fields("FACEBOOK");
        f.userId = "kivo-99";
        return f;
    }());
    CurrentIs(second);
    KivoSession after = KivoSession::currentSession();
    EXPECT_EQ(before.getKivoId(), "kivo-42");
    EXPECT_EQ(after.getKivoId(), "kivo-99");
    EXPECT_EQ(before.GetObject().object, android::ObjectOf(first));
    // A null answer from the kit still gives a wrapper, one whose isNull() is true.
    CurrentIs(android::JavaRef{});
    EXPECT_TRUE(KivoSession::currentSession().isNull());

    KivoSession::invalidateCurrentSession();
    const auto calls = Calls(kits::SessionClass, "invalidateCurrentSession");
    ASSERT_EQ(calls.size(), 1u);
    // The journal records object id 0 for a static call, so this tells the static method from one
    // called on a session.
    EXPECT_EQ(calls[0].objectId, 0u);
}

// The kit answers from its own thread, through either overload.
TEST_F(KivoSessionTest, TheWebSignOnTokenArrivesOnALaterFrameOnTheMainThread) {
    KivoSDK::shareInstance();
    auto ex = kits::MakeNoException();
    const std::string iface = KivoSession::SSOTokenInterface;
    // Collects what the listener got, with a call count so that a second or missing delivery
    // shows.
    struct Heard {
        int calls = 0;
        std::optional<std::string> token;
        android::JavaRef ex;
        std::thread::id thread;
    } heard;
    // Captures heard by reference, so heard has to live until the last frame that can deliver an
    // answer.
    auto listener = [&](KivoException e, std::optional<std::string> token) {
        ++heard.calls;
        heard.token = token;
        heard.ex = e.GetObject();
        heard.thread = std::this_thread::get_id();
    };
    // The type list picks the overload of onComplete that the kit calls, here the one with a
    // String token.
    KitFake::Script(
        kits::SessionClass, "requestSSOTokenForWeb",
        Answer::Call("onComplete", {ex, std::string("t1")}, {kits::ExceptionClass, "java.lang.String"})
            .On(Where::Kit));
    KivoSession session(kits::MakeSession(Fields("GUEST")));
    session.requestSSOTokenForWeb(listener);
    const auto asked = Calls(kits::SessionClass, "requestSSOTokenForWeb");
    ASSERT_EQ(asked.size(), 1u);
    // The caller named no scope, so the wrapper fills in "Default" as the first argument and
    // passes a proxy of the token interface as the second.
    EXPECT_EQ(asked[0].args[0], JavaValue(std::string("Default")));
    EXPECT_EQ(android::ObjectOf(asked[0].args[1])->ClassName(), iface);
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    // The kit has answered by now, yet the listener has not run: the answer is only queued until a
    // frame is pumped.
    EXPECT_EQ(heard.calls, 0);
    driver->PumpFrames(1);
    ASSERT_EQ(heard.calls, 1);
    EXPECT_EQ(heard.token, "t1");
    EXPECT_EQ(heard.ex.object, android::ObjectOf(ex));
    // PumpFrames runs on the test's own thread, which therefore counts as the main thread here;
    // the answer itself came from the kit's thread.
    EXPECT_EQ(heard.thread, std::this_thread::get_id());

    // The Object overload with a map in place of a text. The listener is still called, but the
    // token is an empty optional and not an empty string.
    KitFake::Script(kits::SessionClass, "requestSSOTokenForWeb",
                    Answer::Call("onComplete", {ex, android::Ref(android::NewHashMap())},
                                 {kits::ExceptionClass, "java.lang.Object"})
                        .On(Where::Kit));
    session.requestSSOTokenForWeb(listener);
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    driver->PumpFrames(1);
    ASSERT_EQ(heard.calls, 2);
    EXPECT_FALSE(heard.token);
    // Without a callback the answer is dropped: nothing is posted.
    session.requestSSOTokenForWeb(nullptr);
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    // No frame has been pumped since the call, so a posted action would still be waiting and be
    // counted.
    EXPECT_EQ(KivoSDK::QueuedCount(), 0u);
    ExpectNoSecretInLogs({kAccessKey, kThirdKey});
}

// The enum values are checked as numbers. "kivoaccount" and "qskaccount" both give 13, while
// "all_type", an unknown name such as "myspace" and the empty text all give 0.
TEST_F(KivoSessionTest, PlatformTextsMapToLoginTypes) {
    const std::pair<const char*, int> table[] = {
        {"guest", 1},    {"googleplus", 2},  {"kivo", 3},         {"email", 4},   {"facebook", 5},
        {"phone_no", 6}, {"wechat", 7},      {"amazon", 8},       {"vk", 9},      {"twitter", 10},
        {"line", 11},    {"instagram", 12},  {"kivoaccount", 13}, {"huawei", 14}, {"applegamecenter", 15},
        {"apple", 16},   {"qskaccount", 13}, {"all_type", 0},     {"myspace", 0}, {"", 0}};
    for (const auto& [text, type] : table) {
        KivoUserBindingProfile binding(Binding(text, "k"));
        EXPECT_EQ(static_cast<int>(binding.getTypeEnum()), type) << text;
    }
    // The kit's own name is changed in the text form too, not only in the enum: "qskaccount" reads
    // as "kivoaccount" from bindings and user profiles alike.
    EXPECT_EQ(KivoUserBindingProfile(Binding("qskaccount", "k")).getType(), "kivoaccount");
    // The FakeProfile is a temporary that ends with this statement; its Java object lives on in
    // the wrapper, and the scripted answers hold what they need.
    KivoUserProfile own(FakeProfile({}, std::string("u"), std::string("qskaccount")).object);
    EXPECT_EQ(own.getLoginType(), "kivoaccount");
    EXPECT_EQ(own.getLoginTypeEnum(), KivoLoginType::KIVO_VESSRA);
    // A null answer reads as the empty text.
    KivoUserProfile blank(FakeProfile({}, android::JavaRef{}, android::JavaRef{}).object);
    EXPECT_EQ(blank.getKivoID(), "");
    EXPECT_EQ(blank.getLoginType(), "");
    EXPECT_EQ(blank.getLoginTypeEnum(), KivoLoginType::NONE);
}

TEST_F(KivoSessionTest, TheBindingListIsRefilledInPlaceAndSkipsNulls) {
    // The null sits in the middle, so three entries must become two and "guest" must move up from
    // index 2 to index 1.
    FakeProfile fake({Binding("facebook", "fb-key"), android::JavaRef{}, Binding("guest", "g-key")});
    KivoUserProfile profile(fake.object);
    const auto held = profile.getBindingProfiles();
    ASSERT_EQ(held->size(), 2u);
    // A copy of the shared pointer, which keeps this binding alive when the refill below empties
    // the list.
    auto firstElement = (*held)[0];
    EXPECT_EQ(firstElement->getKey(), "fb-key");
    EXPECT_EQ((*held)[1]->getType(), "guest");
    EXPECT_EQ(firstElement->ToString(), "type:facebook name:Nia bind:True key:fb-key");

    fake.Bindings({Binding("wechat", "w-key", false)});
    const auto again = profile.getBindingProfiles();
    EXPECT_EQ(again.get(), held.get());  // the same list object, refilled
    // held was fetched before the change and is not fetched again. Any caller that keeps the list
    // sees its contents change at the next getBindingProfiles.
    ASSERT_EQ(held->size(), 1u);
    EXPECT_EQ((*held)[0]->getType(), "wechat");
    EXPECT_EQ(firstElement->getKey(), "fb-key");  // a shared element outlives the refill

    *fake.list = android::JavaRef{};
    // A null list from the kit empties the cached one instead of leaving the wechat entry of the
    // last fill.
    EXPECT_TRUE(profile.getBindingProfiles()->empty());
    // A profile with no kit object also hands out a list, so callers need not check the pointer
    // before using it.
    KivoUserProfile none;
    EXPECT_TRUE(none.getBindingProfiles()->empty());
}

// The lookup asks the kit once, when no list exists yet, and from then on searches that list. Only
// getBindingProfiles refreshes it, so a caller who needs current bindings has to call that first.
TEST_F(KivoSessionTest, GetBindingProfileFillsOnlyANeverMadeList) {
    FakeProfile fake({Binding("guest", "g-key"), Binding("facebook", "fb-key")});
    KivoUserProfile profile(fake.object);
    auto facebook = profile.getBindingProfile(KivoLoginType::FACEBOOK);
    ASSERT_TRUE(facebook);
    EXPECT_EQ(facebook->getKey(), "fb-key");
    // A raw pointer is enough, as fake.object keeps the Java object alive to the end of the test.
    auto* native = android::ObjectOf(fake.object).get();
    EXPECT_EQ(native->CallCount("getBindingProfiles"), 1u);
    fake.Bindings({Binding("wechat", "w-key")});
    // The kit now lists only wechat, but the list still holds guest and facebook from the first
    // fill. So wechat is missed, guest is found, and the call count stays at 1.
    EXPECT_FALSE(profile.getBindingProfile(KivoLoginType::WECHAT));  // searched as last filled
    EXPECT_TRUE(profile.getBindingProfile(KivoLoginType::GUEST));
    EXPECT_EQ(native->CallCount("getBindingProfiles"), 1u);
    // The result is ignored: the call is made only to refill the list, after which wechat is
    // found.
    profile.getBindingProfiles();
    EXPECT_TRUE(profile.getBindingProfile(KivoLoginType::WECHAT));
}

TEST_F(KivoSessionTest, AuthorizationProfilesCarryPlatformAndToken) {
    constexpr const char* kToken = "oauth-token-secret-3321";
    KivoThirdPartyAuthorizationProfile plain;
    plain.setPlatform("facebook");
    plain.setToken(kToken);
    EXPECT_EQ(plain.GetObject()->ClassName(), KivoThirdPartyAuthorizationProfile::ProfileClassName);
    // Counted on the object itself and then in the journal, which shows both that this profile's
    // object was called and what it was given.
    EXPECT_EQ(android::ObjectOf(plain.Value())->CallCount("setToken"), 1u);
    const auto setToken = Calls(KivoThirdPartyAuthorizationProfile::ProfileClassName, "setToken");
    ASSERT_EQ(setToken.size(), 1u);
    EXPECT_EQ(setToken[0].args[0], JavaValue(std::string(kToken)));

    KivoGoogleAccountAuthenticationProfile google;
    google.setPlatform("googleplus");
    // The token type is a Java enum constant, not a text. It is looked up through valueOf with
    // "ID_TOKEN", and the check further down expects the setter to receive that very constant.
    google.setTokenType(KivoGoogleAccountAuthenticationProfile::getIdTokenEnum());
    google.setToken(kToken);
    const auto valueOf = Calls(kits::GoogleTokenTypeClass, "valueOf");
    ASSERT_EQ(valueOf.size(), 1u);
    EXPECT_EQ(valueOf[0].args[0], JavaValue(std::string("ID_TOKEN")));
    const auto tokenType =
        Calls(KivoGoogleAccountAuthenticationProfile::GoogleProfileClassName, "setTokenType");
    ASSERT_EQ(tokenType.size(), 1u);
    EXPECT_EQ(android::ObjectOf(tokenType[0].args[0]),
              android::ObjectOf(kits::EnumConstant(kits::GoogleTokenTypeClass, "ID_TOKEN")));

    KivoWechatAccountAuthenticationProfile wechat;
    wechat.setPlatform("wechat");
    // Journalled under the WeChat class, so the inherited setter reaches the derived profile's own
    // Java object.
    EXPECT_EQ(Calls(KivoWechatAccountAuthenticationProfile::WechatProfileClassName, "setPlatform").size(),
              1u);

    KivoHuaweiAuthenticationProfile huawei;
    EXPECT_EQ(huawei.GetObject()->ClassName(), kits::HuaweiProfileClass);
    // Drops the entries of the profiles above and of this one's construction, leaving only the
    // setters that SetPlayer calls.
    android::JavaJournal::Clear();
    huawei.SetPlayer("p1", "Mira", kToken, "o1", "u1");
    std::vector<std::string> setters;
    for (const auto& e : android::JavaJournal::Entries()) setters.push_back(e.method);
    // The setters are expected in the order of SetPlayer's arguments: player id, name, access
    // token, open id, union id.
    EXPECT_EQ(setters, (std::vector<std::string>{"setPlayerId", "setDisplayName", "setAccessToken",
                                                 "setOpenId", "setUnionId"}));

    // The fake answers its own defaults; a token it answers must not reach a text form.
    for (auto* profile :
         std::vector<KivoThirdPartyAuthorizationProfile*>{&plain, &google, &wechat, &huawei}) {
        // Both token getters are scripted on all four profiles, so a text form that read either
        // one would show the marker. kToken needs no capture, being constexpr and used only for
        // its value.
        android::ObjectOf(profile->Value())->Script("getToken", [](const std::vector<JavaValue>&) {
            return JavaValue(std::string(kToken));
        });
        android::ObjectOf(profile->Value())->Script("getAccessToken", [](const std::vector<JavaValue>&) {
            return JavaValue(std::string(kToken));
        });
        EXPECT_EQ(profile->ToString().find(kToken), std::string::npos) << profile->ToString();
    }
    ExpectNoSecretInLogs({kToken});
}

// A guest binding belongs to this device when its key contains the device id. One match is enough
// for BIND_CURRENT_DEVICE, guest bindings without a match give BIND_NO_CURRENT_DEVICE, and no
// guest binding at all gives NONE.
TEST_F(KivoSessionTest, GuestBindStateReadsTheGuestBindings) {
    auto bridge = KivoSDK::shareInstance();
    using State = KivoSDKConstant::GuestBindState;
    // The id stands in the middle of the key, between "guest-" and "-k", so comparing whole keys
    // or only their ends would miss it.
    const std::string here = std::string("guest-") + kDevice + "-k";
    const std::string elsewhere = "guest-OTHERDEVICE-0042";
    struct Case {
        const char* name;
        std::string device;
        std::vector<JavaValue> bindings;
        State expected;
    };
    // The second case puts the foreign binding first, so the search may not stop there. A plain
    // text search finds an empty id in any key, yet an empty device id must not count as this
    // device. The last case has the device id in both keys, but neither is of type guest.
    const Case cases[] = {
        {"no bindings", kDevice, {}, State::NONE},
        {"here and elsewhere",
         kDevice,
         {Binding("guest", elsewhere), Binding("guest", here)},
         State::BIND_CURRENT_DEVICE},
        {"elsewhere only", kDevice, {Binding("guest", elsewhere)}, State::BIND_NO_CURRENT_DEVICE},
        {"empty device id", "", {Binding("guest", here)}, State::BIND_NO_CURRENT_DEVICE},
        {"other types only",
         kDevice,
         {Binding("facebook", kDevice), Binding("kivoaccount", here)},
         State::NONE},
    };
    for (const auto& c : cases) {
        // The device id is scripted before the state is asked for, and again for each case, since
        // the answer would otherwise carry over from the case before.
        DeviceIs(c.device);
        FakeProfile fake(c.bindings);
        KivoUserProfile profile(fake.object);
        EXPECT_EQ(bridge->GetGuestBindState(profile), c.expected) << c.name;
        // The profile's own method must agree with the bridge's in every case.
        EXPECT_EQ(profile.getDeviceBindState(), c.expected) << c.name;
    }
    // Keys are logged as their last four characters only: guest-OTHERDEVICE-0042 becomes …0042.
    EXPECT_TRUE(logs.Contains("BindState  : type:guest name:Nia bind:True key:…0042"));
    EXPECT_TRUE(logs.Contains(" Bind other device :…0042"));
    // The bare device part is searched for as well, because a key cut short in the log would not
    // match the full text.
    ExpectNoSecretInLogs({kDevice, elsewhere, "OTHERDEVICE"});
}

}  // namespace
}  // namespace publishertest
