#pragma once
#include <functional>
#include <optional>
#include <string>

#include "publisher/KivoException.h"
#include "publisher/KivoListenerAdapter.h"
#include "publisher/KivoSession.h"

// The listener adapters of the login and binding scenes. Each captures the
// kit's arguments on the kit's thread and posts one closure per answer, which
// wraps them into records and calls the callback on the main thread; an
// adapter without callback drops its answers.
namespace KivoSceneCallbacks {
using Check = std::function<void(KivoException exception, bool hasBound, std::optional<std::string> kivoid)>;
using Login = std::function<void(KivoException exception, KivoSession session)>;
using Bind = std::function<void(KivoException exception, std::string text)>;
}  // namespace KivoSceneCallbacks

// onComplete(ex, bool, object): the object's text form, absent for none.
class KivoCheckAdapter : public KivoListenerAdapter<KivoSceneCallbacks::Check> {
public:
    using KivoListenerAdapter::KivoListenerAdapter;

protected:
    std::optional<android::JavaValue> Answer(const android::ProxyCall& call) override;
};

// onComplete(ex, session).
class KivoLoginAdapter : public KivoListenerAdapter<KivoSceneCallbacks::Login> {
public:
    using KivoListenerAdapter::KivoListenerAdapter;

protected:
    std::optional<android::JavaValue> Answer(const android::ProxyCall& call) override;
};

// onComplete(ex, String) gives the text, onComplete(ex, Object) the empty text.
class KivoBindAdapter : public KivoListenerAdapter<KivoSceneCallbacks::Bind> {
public:
    using KivoListenerAdapter::KivoListenerAdapter;

protected:
    std::optional<android::JavaValue> Answer(const android::ProxyCall& call) override;
};

// onComplete(ex, result): the bound flag and user id of the result, whose
// login context the Vessra login scene keeps.
class KivoVessraLoginCheckListener : public KivoListenerAdapter<KivoSceneCallbacks::Check> {
public:
    static constexpr const char* Interface =
        "com.qsk.sdk.accountmanagementguideline.loginscene.QSKVessraLoginScene$QSKVessraLoginCheckListener";
    explicit KivoVessraLoginCheckListener(KivoSceneCallbacks::Check callback)
        : KivoListenerAdapter(Interface, std::move(callback)) {}

protected:
    std::optional<android::JavaValue> Answer(const android::ProxyCall& call) override;
};

// One adapter per kit interface: the adapter kind with the interface it answers.
template <class Kind, const char* Name>
class KivoSceneListener : public Kind {
public:
    static constexpr const char* Interface = Name;
    explicit KivoSceneListener(typename Kind::CallbackType callback) : Kind(Interface, std::move(callback)) {}
};

namespace KivoSceneInterfaces {
inline constexpr char GuestCheck[] =
    "com.qsk.sdk.accountmanagementguideline.loginscene.QSKGuestLoginScene$QSKGuestLoginCheckingListener";
inline constexpr char GuestLogin[] =
    "com.qsk.sdk.accountmanagementguideline.loginscene.QSKGuestLoginScene$QSKGuestLoginListener";
inline constexpr char GuestCreateAndLogin[] =
    "com.qsk.sdk.accountmanagementguideline.loginscene.QSKGuestLoginScene$QSKGuestCreateAndLoginListener";
inline constexpr char ThirdPartyCheck[] =
    "com.qsk.sdk.accountmanagementguideline.loginscene.QSKThirdPartyAccountLoginScene$"
    "QSKThirdPartyAccountLoginCheckListener";
inline constexpr char ThirdPartyLogin[] =
    "com.qsk.sdk.accountmanagementguideline.loginscene.QSKThirdPartyAccountLoginScene$"
    "QSKThirdPartyAccountLoginListener";
inline constexpr char ThirdPartyCreateAndLogin[] =
    "com.qsk.sdk.accountmanagementguideline.loginscene.QSKThirdPartyAccountLoginScene$"
    "QSKThirdPartyAccountCreateAndLoginListener";
inline constexpr char VessraLogin[] =
    "com.qsk.sdk.accountmanagementguideline.loginscene.QSKVessraLoginContext$QSKVessraLoginListener";
inline constexpr char VessraCreateAndLogin[] =
    "com.qsk.sdk.accountmanagementguideline.loginscene.QSKVessraLoginContext$QSKVessraCreateAndLoginListener";
inline constexpr char ThirdPartyBind[] =
    "com.qsk.sdk.accountmanagementguideline.bindscene.QSKThirdPartyAccountBindingScene$"
    "QSKThirdPartyAccountBindListener";
inline constexpr char VessraBind[] =
    "com.qsk.sdk.accountmanagementguideline.bindscene.QSKVessraBindingScene$QSKVessraBindingListener";
inline constexpr char GameCenterCheck[] =
    "com.qsk.sdk.accountmanagementguideline.loginscene.KivoGameCenterLoginScene$"
    "KivoGameCenterLoginCheckListener";
inline constexpr char GameCenterLogin[] =
    "com.qsk.sdk.accountmanagementguideline.loginscene.KivoGameCenterLoginScene$KivoGameCenterLoginListener";
inline constexpr char GameCenterCreateAndLogin[] =
    "com.qsk.sdk.accountmanagementguideline.loginscene.KivoGameCenterLoginScene$"
    "KivoGameCenterCreateAndLoginListener";
}  // namespace KivoSceneInterfaces

using KivoGuestLoginCheckingListener = KivoSceneListener<KivoCheckAdapter, KivoSceneInterfaces::GuestCheck>;
using KivoGuestLoginListener = KivoSceneListener<KivoLoginAdapter, KivoSceneInterfaces::GuestLogin>;
using KivoGuestCreateAndLoginListener =
    KivoSceneListener<KivoLoginAdapter, KivoSceneInterfaces::GuestCreateAndLogin>;
using KivoThirdPartyAccountLoginCheckListener =
    KivoSceneListener<KivoCheckAdapter, KivoSceneInterfaces::ThirdPartyCheck>;
using KivoThirdPartyAccountLoginListener =
    KivoSceneListener<KivoLoginAdapter, KivoSceneInterfaces::ThirdPartyLogin>;
using KivoThirdPartyAccountCreateAndLoginListener =
    KivoSceneListener<KivoLoginAdapter, KivoSceneInterfaces::ThirdPartyCreateAndLogin>;
using KivoVessraLoginListener = KivoSceneListener<KivoLoginAdapter, KivoSceneInterfaces::VessraLogin>;
using KivoVessraCreateAndLoginListener =
    KivoSceneListener<KivoLoginAdapter, KivoSceneInterfaces::VessraCreateAndLogin>;
using KivoThirdPartyAccountBindListener =
    KivoSceneListener<KivoBindAdapter, KivoSceneInterfaces::ThirdPartyBind>;
using KivoVessraBindingListener = KivoSceneListener<KivoBindAdapter, KivoSceneInterfaces::VessraBind>;
// Game Center scenes have no kit object on this platform, so these never
// run; where they do, they post like every other adapter (a text check
// argument is its own text form).
using KivoGameCenterLoginCheckListener =
    KivoSceneListener<KivoCheckAdapter, KivoSceneInterfaces::GameCenterCheck>;
using KivoGameCenterLoginListener = KivoSceneListener<KivoLoginAdapter, KivoSceneInterfaces::GameCenterLogin>;
using KivoGameCenterCreateAndLoginListener =
    KivoSceneListener<KivoLoginAdapter, KivoSceneInterfaces::GameCenterCreateAndLogin>;

// The callbacks of the scenes that have no adapter on this platform.
namespace KivoSceneCallbacks {
using KivoGameCenterBindListener = std::function<void(KivoException exception, std::string kivoid)>;
using KivoAppleAccountBindingListener = std::function<void(KivoException exception, std::string kivoid)>;
using KivoAppleAccountLoginCheckListener = Check;
using KivoAppleAccountLoginListener = Login;
using KivoAppleAccountCreateAndLoginListener = Login;
}  // namespace KivoSceneCallbacks
