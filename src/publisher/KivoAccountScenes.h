#pragma once
#include <optional>

#include "framework/KivoObject.h"
#include "publisher/KivoSceneListeners.h"
#include "publisher/KivoThirdPartyAuthorizationProfile.h"

// The login and binding scenes of the account-management guideline, one per
// kind of account. Every operation hands the kit an adapter over the
// callback and returns at once; the answer reaches the callback on the main
// thread. Game Center and Apple accounts have no scene on this platform:
// their operations call nothing and never answer.

class KivoGuestLoginScene : public KivoObject {
public:
    using KivoObject::KivoObject;
    void checkCandidate(KivoSceneCallbacks::Check listener) const;
    void login(KivoSceneCallbacks::Login listener) const;
    void createAndLogin(KivoSceneCallbacks::Login listener) const;
};

class KivoThirdPartyAccountLoginScene : public KivoObject {
public:
    using KivoObject::KivoObject;
    void checkCandidate(const KivoThirdPartyAuthorizationProfile& profile,
                        KivoSceneCallbacks::Check listener) const;
    void login(const KivoThirdPartyAuthorizationProfile& profile, KivoSceneCallbacks::Login listener) const;
    void createAndLogin(const KivoThirdPartyAuthorizationProfile& profile,
                        KivoSceneCallbacks::Login listener) const;
};

class KivoVessraLoginScene : public KivoObject {
public:
    static constexpr const char* BehaviorClassName = "com.qsk.sdk.account.vessra.bean.QSKVessraLoginBehavior";

    using KivoObject::KivoObject;
    // In the browser; a check with a result replaces the kept login context.
    void checkCandidate(KivoSceneCallbacks::Check listener) const;
    // On the kept login context; nothing at all before a check kept one.
    void login(KivoSceneCallbacks::Login listener) const;
    void createAndLogin(KivoSceneCallbacks::Login listener) const;

    // The login context of the last check with a result. Main thread only.
    static inline std::optional<KivoObject> mLoginResult;
};

class KivoGameCenterLoginScene : public KivoObject {
public:
    void checkCandidate(KivoSceneCallbacks::Check) const {}
    void login(KivoSceneCallbacks::Login) const {}
    void createAndLogin(KivoSceneCallbacks::Login) const {}
};

class KivoAppleAccountLoginScene : public KivoObject {
public:
    void checkCandidate(KivoSceneCallbacks::Check) const {}
    void login(KivoSceneCallbacks::Login) const {}
    void createAndLogin(KivoSceneCallbacks::Login) const {}
};

class KivoThirdPartyAccountBindingScene : public KivoObject {
public:
    using KivoObject::KivoObject;
    void bind(const KivoThirdPartyAuthorizationProfile& profile, KivoSceneCallbacks::Bind listener) const;
};

class KivoVessraBindingScene : public KivoObject {
public:
    using KivoObject::KivoObject;
    void bind(KivoSceneCallbacks::Bind listener) const;
};

class KivoGameCenterBindingScene : public KivoObject {
public:
    void bind(KivoSceneCallbacks::Bind) const {}
};

class KivoAppleAccountBindingScene : public KivoObject {
public:
    void bind(KivoSceneCallbacks::Bind) const {}
};

class KivoAccountLoginScene : public KivoObject {
public:
    using KivoObject::KivoObject;
    KivoGuestLoginScene getGuestLoginScene() const;
    KivoThirdPartyAccountLoginScene getThirdPartyAccountLoginScene() const;
    KivoGameCenterLoginScene getGameCenterLoginScene() const { return {}; }
    KivoVessraLoginScene getKivoVessraLoginScene() const;
    KivoAppleAccountLoginScene getKivoAppleAccountLoginScene() const { return {}; }
};

class KivoAccountBindScene : public KivoObject {
public:
    using KivoObject::KivoObject;
    KivoThirdPartyAccountBindingScene getThirdPartyAccountBindingScene() const;
    KivoGameCenterBindingScene getGameCenterBindingScene() const { return {}; }
    KivoVessraBindingScene getKivoVessraBindingScene() const;
    KivoAppleAccountBindingScene getKivoAppleAccountBindingScene() const { return {}; }
};
