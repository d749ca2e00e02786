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

#define LUMARA_SCENE_LISTENER(Name, Base, Callback, InterfaceName)                                     \
    class Name : public Base {                                                                         \
    public:                                                                                            \
        static constexpr const char* Interface = InterfaceName;                                        \
        explicit Name(KivoSceneCallbacks::Callback callback) : Base(Interface, std::move(callback)) {} \
    }

#define LUMARA_LOGIN_SCENE "com.qsk.sdk.accountmanagementguideline.loginscene."
#define LUMARA_BIND_SCENE "com.qsk.sdk.accountmanagementguideline.bindscene."

LUMARA_SCENE_LISTENER(KivoGuestLoginCheckingListener, KivoCheckAdapter, Check,
                      LUMARA_LOGIN_SCENE "QSKGuestLoginScene$QSKGuestLoginCheckingListener");
LUMARA_SCENE_LISTENER(KivoGuestLoginListener, KivoLoginAdapter, Login,
                      LUMARA_LOGIN_SCENE "QSKGuestLoginScene$QSKGuestLoginListener");
LUMARA_SCENE_LISTENER(KivoGuestCreateAndLoginListener, KivoLoginAdapter, Login,
                      LUMARA_LOGIN_SCENE "QSKGuestLoginScene$QSKGuestCreateAndLoginListener");
LUMARA_SCENE_LISTENER(KivoThirdPartyAccountLoginCheckListener, KivoCheckAdapter, Check,
                      LUMARA_LOGIN_SCENE
                      "QSKThirdPartyAccountLoginScene$QSKThirdPartyAccountLoginCheckListener");
LUMARA_SCENE_LISTENER(KivoThirdPartyAccountLoginListener, KivoLoginAdapter, Login,
                      LUMARA_LOGIN_SCENE "QSKThirdPartyAccountLoginScene$QSKThirdPartyAccountLoginListener");
LUMARA_SCENE_LISTENER(KivoThirdPartyAccountCreateAndLoginListener, KivoLoginAdapter, Login,
                      LUMARA_LOGIN_SCENE
                      "QSKThirdPartyAccountLoginScene$QSKThirdPartyAccountCreateAndLoginListener");
LUMARA_SCENE_LISTENER(KivoVessraLoginListener, KivoLoginAdapter, Login,
                      LUMARA_LOGIN_SCENE "QSKVessraLoginContext$QSKVessraLoginListener");
LUMARA_SCENE_LISTENER(KivoVessraCreateAndLoginListener, KivoLoginAdapter, Login,
                      LUMARA_LOGIN_SCENE "QSKVessraLoginContext$QSKVessraCreateAndLoginListener");
LUMARA_SCENE_LISTENER(KivoThirdPartyAccountBindListener, KivoBindAdapter, Bind,
                      LUMARA_BIND_SCENE "QSKThirdPartyAccountBindingScene$QSKThirdPartyAccountBindListener");
LUMARA_SCENE_LISTENER(KivoVessraBindingListener, KivoBindAdapter, Bind,
                      LUMARA_BIND_SCENE "QSKVessraBindingScene$QSKVessraBindingListener");

#undef LUMARA_BIND_SCENE
#undef LUMARA_LOGIN_SCENE
#undef LUMARA_SCENE_LISTENER
