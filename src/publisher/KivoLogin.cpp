/*
 * Drives account logins and bindings through the kit's scenes. A login passes through
 * ConfirmedLogin, which checks the candidate, lets the game confirm if a check-state box is set,
 * and then logs in or creates the account. Third-party logins first obtain a token or player
 * record, wrap it in a profile and join that same path, while bindings go straight to their scene
 * with no confirmation. Requests share only the check-state box, guarded by a mutex; their
 * listeners and profiles travel by value in the callbacks.
 */
#include "publisher/KivoLogin.h"

#include <exception>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/LMDebuger.h"
#include "platform/android/JavaBridge.h"
#include "platform/kits/FacebookKit.h"
#include "publisher/KivoAccountManagementGuideline.h"
#include "publisher/KivoSDKUtils.h"
#include "publisher/KivoThirdPartyAuthorizationProfile.h"

using android::JavaValue;
using FrameWork::LMDebuger;
using Listener = KivoLogin::KivoLoginListener::Listener;
using Listener2 = KivoLogin::KivoLoginListener::Listener2;
using Text = KivoSDKUtils::Text;

namespace {

using Profile = std::shared_ptr<const KivoThirdPartyAuthorizationProfile>;

// How a scene's login answer reaches the caller: the guest and token logins
// post once more, the other account scenes hand it over as it comes.
enum class Handing { Posted, Direct };

// One scene of a confirmed login, with the profile the token logins carry
// into every step.
template <class Scene>
struct SceneSteps {
    // Decided at compile time, so each scene type is compiled only against the form of call chosen
    // for it, with or without the profile.
    static constexpr bool WithProfile = std::is_same_v<Scene, KivoThirdPartyAccountLoginScene>;

    Scene scene;
    // Null for scenes that take no profile. The third-party scene dereferences it unchecked, so it
    // must be set before the steps reach ConfirmedLogin.
    Profile profile;

    void Check(KivoSceneCallbacks::Check listener) const {
        if constexpr (WithProfile)
            scene.checkCandidate(*profile, std::move(listener));
        else
            scene.checkCandidate(std::move(listener));
    }
    // hasBound comes from the candidate check: true logs in to the account already tied to this
    // identity, false creates one first. Passing the wrong value would pick the wrong kit call.
    void Login(bool hasBound, KivoSceneCallbacks::Login listener) const {
        if constexpr (WithProfile) {
            if (hasBound)
                scene.login(*profile, std::move(listener));
            else
                scene.createAndLogin(*profile, std::move(listener));
        } else {
            if (hasBound)
                scene.login(std::move(listener));
            else
                scene.createAndLogin(std::move(listener));
        }
    }
};

// Checks the candidate, asks the game when a check-state box is installed,
// then logs in or creates and logs in. A declined confirmation ends the
// request without an answer.
template <class Scene>
void ConfirmedLogin(SceneSteps<Scene> steps, KivoLoginType loginType, Listener listener, Handing handing,
                    const char* failWarning = nullptr) {
    // The scene keeps what it was handed, the check's adapter included, so
    // the request's steps are taken out of the adapter when the check
    // answers: otherwise scene and adapter would hold each other.
    auto pending = std::make_shared<std::optional<SceneSteps<Scene>>>(std::move(steps));
    (*pending)->Check([pending, loginType, listener, handing, failWarning](
                          KivoException exception, bool hasBound, std::optional<std::string> kivoid) {
        // A repeated answer from the check finds the optional empty and stops here, so one request
        // goes past the check at most once.
        if (!*pending) return;
        // The steps must be moved out before the reset destroys them. From here only this local
        // and the copies made from it keep the scene alive, so a failed check lets go of it on
        // return.
        const SceneSteps<Scene> taken = std::move(**pending);
        pending->reset();
        if (exception.isOccurred()) {
            if (failWarning) LMDebuger::LogWarning(failWarning);
            // A failed check is posted to the main thread whatever `handing` says; that choice
            // applies only to the answer of the login itself. The session is absent because no
            // login was tried.
            KivoSDK::RunInMainThread([listener, exception] {
                if (listener) listener(exception, std::nullopt);
            });
            return;
        }
        // Holds everything by value because the box may call back long after this check has
        // returned, for instance when a player has to answer a dialog first. Copying `taken` in
        // also keeps the scene available until then.
        auto proceed = [taken, listener, handing](bool bound) {
            taken.Login(bound, [listener, handing](KivoException e, KivoSession session) {
                if (!listener) return;
                if (handing == Handing::Direct) {
                    listener(e, session);
                    return;
                }
                KivoSDK::RunInMainThread([listener, e, session] { listener(e, session); });
            });
        };
        auto box = KivoLogin::shareInstance()->getCheckStateBox();
        if (!box) {
            proceed(hasBound);
            return;
        }
        // Nothing is logged in until the box answers true. With hasBound true the game is asked
        // about ChangeAccount and a yes runs the scene's login; with false it is asked about
        // CreateAccount and a yes runs createAndLogin. An absent kivoid is passed as empty text.
        // Each true answer starts a login, so the box should give only one.
        box(kivoid.value_or(std::string()),
            hasBound ? AccountState::ChangeAccount : AccountState::CreateAccount, loginType,
            [proceed, hasBound](bool sure) {
                if (sure) proceed(hasBound);
            });
    });
}

KivoAccountLoginScene LoginScenes() {
    return KivoAccountManagementGuideline::shareInstance()->getAccountLoginScene();
}

KivoAccountBindScene BindScenes() {
    return KivoAccountManagementGuideline::shareInstance()->getAccountBindScene();
}

// The profile must not be null, as the check dereferences it. SwitchByThirdAccount ensures this by
// testing the type first, or by building the Huawei profile itself.
void TokenLogin(Profile profile, KivoLoginType loginType, Listener listener) {
    SceneSteps<KivoThirdPartyAccountLoginScene> steps{LoginScenes().getThirdPartyAccountLoginScene(),
                                                      std::move(profile)};
    ConfirmedLogin(std::move(steps), loginType, std::move(listener), Handing::Posted);
}

// Binding has no candidate check and never consults the check-state box. The listener runs on
// whatever thread the scene answers on, since nothing is posted here.
void TokenBind(const Profile& profile, Listener2 listener2) {
    BindScenes().getThirdPartyAccountBindingScene().bind(
        *profile, [listener2](KivoException exception, std::string kivoid) {
            if (listener2) listener2(exception, std::move(kivoid));
        });
}

// The profile of a token platform, or none for a type without one (Huawei
// builds its own from the player data).
Profile TokenProfile(KivoLoginType loginType, const std::string& token) {
    std::shared_ptr<KivoThirdPartyAuthorizationProfile> profile;
    switch (loginType) {
        // Google returns from its own branch because the token type is set through the derived
        // class, which the base pointer used by the shared ending cannot reach.
        case KivoLoginType::GOOGLE_PLAY: {
            auto google = std::make_shared<KivoGoogleAccountAuthenticationProfile>();
            google->setPlatform(ThirdAccountPlatformType::GOOGLE_PLAY);
            google->setToken(token);
            google->setTokenType(KivoGoogleAccountAuthenticationProfile::getIdTokenEnum());
            return google;
        }
        case KivoLoginType::FACEBOOK:
            profile = std::make_shared<KivoThirdPartyAuthorizationProfile>();
            profile->setPlatform(ThirdAccountPlatformType::FACEBOOK);
            break;
        case KivoLoginType::WECHAT:
            profile = std::make_shared<KivoWechatAccountAuthenticationProfile>();
            profile->setPlatform(ThirdAccountPlatformType::WECHAT);
            break;
        // Huawei lands here too, so callers must handle it before asking for a token profile.
        default:
            return nullptr;
    }
    profile->setToken(token);
    return profile;
}

// Asks the plug-in for the Huawei player; `then` gets the filled profile on
// the plug-in's thread, `failed` runs there when there is no player.
void WithHuaweiProfile(std::function<void(Profile)> then, std::function<void()> failed) {
    // Each answer runs exactly one of the two callbacks. Both are owned by the closure, so the
    // caller's locals may be gone by then.
    KivoSDKUtils::shareInstance()->HuaweiGetPlayer(
        [then = std::move(then), failed = std::move(failed)](
            bool succeed, Text openId, Text accessToken, Text displayName, Text /*gameAuthSign*/, Text /*ts*/,
            Text /*playerLevel*/, Text playerId, Text unionId, Text /*openSign*/) {
            if (!succeed) {
                failed();
                return;
            }
            auto profile = std::make_shared<KivoHuaweiAuthenticationProfile>();
            profile->setPlatform(ThirdAccountPlatformType::HUAWEI);
            // Absent texts become empty strings. The argument order differs from the callback's:
            // openId arrives first there but is passed fourth here, so the two lists cannot be
            // matched by position.
            profile->SetPlayer(playerId.value_or(""), displayName.value_or(""), accessToken.value_or(""),
                               openId.value_or(""), unionId.value_or(""));
            then(std::move(profile));
        });
}

// Keep this in step with the cases in TokenProfile. A type accepted here without a case there
// would yield a null profile, which TokenLogin and TokenBind go on to dereference.
bool IsTokenType(KivoLoginType loginType) {
    return loginType == KivoLoginType::GOOGLE_PLAY || loginType == KivoLoginType::FACEBOOK ||
           loginType == KivoLoginType::WECHAT;
}

// Each present listener hears (absent, absent): the platform gave no token.
void NoToken(const Listener& loginListener, const Listener2& bindListener) {
    if (loginListener) loginListener(std::nullopt, std::nullopt);
    if (bindListener) bindListener(std::nullopt, std::nullopt);
}

}  // namespace

std::optional<JavaValue> KivoLogin::KivoLoginListener::Answer(const android::ProxyCall& call) {
    // An absent result says the method is not part of this interface, while an empty JavaValue
    // says it was handled and has nothing to return. The same convention holds when there is no
    // callback to tell.
    if (call.method != "onLoginFinished") return std::nullopt;
    if (!m_callback) return JavaValue{};
    KivoException exception(Arg(call, 0));
    KivoSession session(Arg(call, 1));
    KivoSDK::RunInMainThread([callback = m_callback, exception, session] { callback(exception, session); });
    return JavaValue{};
}

std::optional<JavaValue> KivoLogin::KivoLoginDelegate::Answer(const android::ProxyCall& call) {
    if (call.method != "onSessionExpired") return std::nullopt;
    if (!m_callback) return JavaValue{};
    // The session is wrapped here, while the call's arguments are at hand, and the posted closure
    // takes its own copy together with the callback.
    KivoSession session(Arg(call, 0));
    KivoSDK::RunInMainThread([callback = m_callback, session] { callback(session); });
    return JavaValue{};
}

std::shared_ptr<KivoLogin> KivoLogin::shareInstance() {
    static const std::shared_ptr<KivoLogin> instance = [] {
        // The failed lookup is caught inside the initializer so that the instance is still made.
        // If the exception escaped, the static would stay unset and the next call would run the
        // lookup again.
        try {
            mKivoLoginClass = android::JavaBridge::FindClass(LoginClassName);
        } catch (const std::exception& e) {
            LMDebuger::LogError(std::string("Failed to find the login class: ") + e.what() + ".");
        }
        return std::make_shared<KivoLogin>();
    }();
    return instance;
}

void KivoLogin::setLoginDelegate(KivoLoginDelegate::Listener listener) {
    // The first call gets a copy and the second takes the original. Moving in the first call would
    // leave the account guideline with an empty listener.
    KivoSDK::shareInstance()->setLoginDelegate(listener);
    KivoAccountManagementGuideline::shareInstance()->setAccountManagementGuidelineDelegate(
        std::move(listener));
}

void KivoLogin::start(KivoSDK::KivoQuickLoginListener::Listener listener) {
    KivoSDK::shareInstance()->quickLogin(std::move(listener));
}

void KivoLogin::AutoLogin(KivoSDK::KivoQuickLoginListener::Listener listener) {
    start(std::move(listener));
}

void KivoLogin::setCheckStateBox(CheckStateBox box) {
    std::lock_guard lock(m_boxMutex);
    mCheckStateBox = std::move(box);
}

KivoLogin::CheckStateBox KivoLogin::getCheckStateBox() const {
    // Returns a copy, so the lock is released before the box is run. The box can therefore call
    // setCheckStateBox itself without deadlocking on the mutex.
    std::lock_guard lock(m_boxMutex);
    return mCheckStateBox;
}

void KivoLogin::GuestLogin(Listener listener) {
    SceneSteps<KivoGuestLoginScene> steps{LoginScenes().getGuestLoginScene(), nullptr};
    ConfirmedLogin(std::move(steps), KivoLoginType::GUEST, std::move(listener), Handing::Posted);
}

// Each switch or bind entry fills only the listener of its own direction and leaves the other
// null. The shared login methods rely on this: NoToken calls whichever listeners are present, so
// only one is told.
void KivoLogin::SwitchToFacebook(Listener listener) {
    LoginFacebook(std::move(listener), nullptr, false);
}
void KivoLogin::BindToFacebook(Listener2 listener2) {
    LoginFacebook(nullptr, std::move(listener2), true);
}
void KivoLogin::SwitchToGooglePlay(Listener listener) {
    LoginGooglePlay(std::move(listener), nullptr, false);
}
void KivoLogin::BindToGooglePlay(Listener2 listener2) {
    LoginGooglePlay(nullptr, std::move(listener2), true);
}
void KivoLogin::SwitchToHuawei(Listener listener) {
    LoginHuawei(std::move(listener), nullptr, false);
}
void KivoLogin::BindToHuawei(Listener2 listener2) {
    LoginHuawei(nullptr, std::move(listener2), true);
}
void KivoLogin::SwitchToWechat(Listener) {
    LoginWechat();
}
void KivoLogin::BindToWechat(Listener2) {
    LoginWechat();
}

void KivoLogin::LoginWechat() {
    LMDebuger::Log("Call Login Wechat");
}

void KivoLogin::SwitchToGameCenter(Listener listener) {
    SceneSteps<KivoGameCenterLoginScene> steps{LoginScenes().getGameCenterLoginScene(), nullptr};
    ConfirmedLogin(std::move(steps), KivoLoginType::GAMECENTER, std::move(listener), Handing::Direct,
                   "GameCenter Login Fail");
}

// With Direct handing the listener runs on the thread the scene answers on. A failed check logs
// the warning given here and is still answered on the main thread.
void KivoLogin::SwitchToKivoVessra(Listener listener) {
    SceneSteps<KivoVessraLoginScene> steps{LoginScenes().getKivoVessraLoginScene(), nullptr};
    ConfirmedLogin(std::move(steps), KivoLoginType::KIVO_VESSRA, std::move(listener), Handing::Direct,
                   "KivoVessra Login Fail");
}

void KivoLogin::SwitchToAppleAccount(Listener listener) {
    SceneSteps<KivoAppleAccountLoginScene> steps{LoginScenes().getKivoAppleAccountLoginScene(), nullptr};
    ConfirmedLogin(std::move(steps), KivoLoginType::apple, std::move(listener), Handing::Direct,
                   "AppleAccount Login Fail");
}

void KivoLogin::BindToKivoVessra(Listener2 listener2) {
    // The scene gives kivoid as a plain string, so the listener always receives a value, possibly
    // an empty one, and has to look at the exception for the outcome.
    BindScenes().getKivoVessraBindingScene().bind([listener2](KivoException exception, std::string kivoid) {
        if (listener2) listener2(exception, std::move(kivoid));
    });
}

void KivoLogin::BindToGameCenter(Listener2 listener2) {
    BindScenes().getGameCenterBindingScene().bind([listener2](KivoException exception, std::string kivoid) {
        if (listener2) listener2(exception, std::move(kivoid));
    });
}

void KivoLogin::BindToAppleAccount(Listener2 listener2) {
    BindScenes().getKivoAppleAccountBindingScene().bind(
        [listener2](KivoException exception, std::string kivoid) {
            if (listener2) listener2(exception, std::move(kivoid));
        });
}

void KivoLogin::SwitchByThirdAccount(KivoLoginType loginType, const std::string& token, Listener listener) {
    // Huawei is taken first because IsTokenType does not include it and would end the request
    // below.
    if (loginType == KivoLoginType::HUAWEI) {
        WithHuaweiProfile(
            [listener](Profile profile) { TokenLogin(std::move(profile), KivoLoginType::HUAWEI, listener); },
            [listener] {
                // When no player is found the exception is present but default-made, unlike the
                // absent pair from NoToken. The missing session is what marks this failure.
                if (listener) listener(KivoException(), std::nullopt);
            });
        return;
    }
    if (!IsTokenType(loginType)) return;
    TokenLogin(TokenProfile(loginType, token), loginType, std::move(listener));
}

void KivoLogin::BindByThirdAccount(KivoLoginType loginType, const std::string& token, Listener2 listener2) {
    if (loginType == KivoLoginType::HUAWEI) {
        WithHuaweiProfile([listener2](const Profile& profile) { TokenBind(profile, listener2); },
                          [listener2] {
                              if (listener2) listener2(KivoException(), std::nullopt);
                          });
        return;
    }
    // This test also guarantees that TokenProfile below returns a profile rather than null.
    if (!IsTokenType(loginType)) return;
    TokenBind(TokenProfile(loginType, token), std::move(listener2));
}

void KivoLogin::LoginFacebook(Listener loginListener, Listener2 bindListener, bool bBind) {
    if (!kits::FacebookKit::IsInitialized()) {
        // The request is run again from the start with the same arguments once Init calls back,
        // and then passes the test above if the kit reports itself initialized.
        kits::FacebookKit::Init([loginListener, bindListener, bBind] {
            KivoLogin::shareInstance()->LoginFacebook(loginListener, bindListener, bBind);
        });
        return;
    }
    // Ends any earlier Facebook session first, so that the token handed on belongs to the login
    // started below.
    kits::FacebookKit::LogOut();
    const std::vector<std::string> permissions{"public_profile", "email", "user_friends"};
    kits::FacebookKit::LogInWithReadPermissions(permissions, [loginListener, bindListener, bBind](
                                                                 const kits::FacebookLoginResult* result) {
        // The null test has to come first because the later branches read the result. Only a
        // result with no error, not cancelled and with a raw body goes on; an absent access token
        // is then passed as empty text.
        if (!result) {
            LMDebuger::LogWarning("LoginFacebook Null Response\n");
        } else if (!result->error.empty()) {
            LMDebuger::LogWarning("LoginFacebook Error Response:\n" + result->error);
        } else if (result->cancelled) {
            // The raw result of a cancelled login can still carry the
            // access token, so only the outcome is told.
            LMDebuger::LogWarning("LoginFacebook Error Response:\ncancelled");
        } else if (result->rawResult.empty()) {
            LMDebuger::LogWarning("LoginFacebook Empty Response\n");
        } else {
            const std::string token = result->accessToken.value_or(std::string());
            if (bBind)
                KivoLogin::shareInstance()->BindByThirdAccount(KivoLoginType::FACEBOOK, token, bindListener);
            else
                KivoLogin::shareInstance()->SwitchByThirdAccount(KivoLoginType::FACEBOOK, token,
                                                                 loginListener);
            return;
        }
        // Reached only by the refused outcomes. The successful branch returns before this,
        // otherwise its listener would hear a failure as well as the real answer.
        NoToken(loginListener, bindListener);
    });
}

void KivoLogin::LoginGooglePlay(Listener loginListener, Listener2 bindListener, bool bBind) {
    // The callback captures only the listeners and the direction and finds the wrapper through
    // shareInstance, so it does not depend on `this` when the plug-in answers.
    KivoSDKUtils::shareInstance()->FetchGooglePlayToken([loginListener, bindListener, bBind](
                                                            bool succeed, std::string token) {
        if (!succeed) {
            LMDebuger::LogWarning("LoginGooglePlay Empty Response\n");
            NoToken(loginListener, bindListener);
            return;
        }
        if (bBind)
            KivoLogin::shareInstance()->BindByThirdAccount(KivoLoginType::GOOGLE_PLAY, token, bindListener);
        else
            KivoLogin::shareInstance()->SwitchByThirdAccount(KivoLoginType::GOOGLE_PLAY, token,
                                                             loginListener);
    });
}

void KivoLogin::LoginHuawei(Listener loginListener, Listener2 bindListener, bool bind) {
    KivoSDKUtils::shareInstance()->FetchHuaweiToken(
        [loginListener, bindListener, bind](bool succeed, Text token, Text displayName, int32_t errorCode) {
            LMDebuger::Log("LoginHuawei succeed: " + std::string(succeed ? "true" : "false") +
                           " displayName: " + displayName.value_or("") +
                           " errorCode: " + std::to_string(errorCode));
            if (succeed) {
                // Success here only opens the way: the third-account methods ask the plug-in
                // again, through HuaweiGetPlayer, for the data the profile is built from. The
                // token is passed along just to fit their signature.
                if (bind)
                    KivoLogin::shareInstance()->BindByThirdAccount(KivoLoginType::HUAWEI, token.value_or(""),
                                                                   bindListener);
                else
                    KivoLogin::shareInstance()->SwitchByThirdAccount(KivoLoginType::HUAWEI,
                                                                     token.value_or(""), loginListener);
                return;
            }
            // Unlike the Facebook and Google failures, this one carries an exception with the
            // plug-in's error code as text, so -1 becomes "-1". A bind hears it with an empty
            // kivoid, a switch with an absent session.
            KivoException exception;
            exception.setCode(std::to_string(errorCode));
            if (bind) {
                if (bindListener) bindListener(exception, std::string());
            } else if (loginListener) {
                loginListener(exception, std::nullopt);
            }
        });
}
