/*
 * Turns each login or binding operation into a call by name on the wrapped Java scene, with the
 * C++ callback boxed in an adapter the kit can call. The two top scenes only fetch the scene for
 * one kind of account. Guest and third-party scenes call their own Java object, while the Vessra
 * login first runs a check in the browser, and its later login calls go to the context that check
 * left behind.
 */
#include "publisher/KivoAccountScenes.h"

#include <memory>

#include "framework/ActivityBridge.h"

using android::JavaType;
using android::JavaValue;

namespace {

// Login and create-and-login share a callback type but need different adapters, so the caller
// names the adapter and the callback type is deduced. The returned value holds the adapter through
// a shared pointer, since the local one ends here.
template <class Adapter, class Callback>
JavaValue AdapterOf(Callback callback) {
    return android::Ref(std::make_shared<Adapter>(std::move(callback)));
}

JavaValue BrowserBehavior() {
    return KivoObject::EnumToObject("QSKVessraLoginBehaviorBrowser", KivoVessraLoginScene::BehaviorClassName);
}

}  // namespace

void KivoGuestLoginScene::checkCandidate(KivoSceneCallbacks::Check listener) const {
    Call("checkCandidate", JavaType::Void, {AdapterOf<KivoGuestLoginCheckingListener>(std::move(listener))});
}
void KivoGuestLoginScene::login(KivoSceneCallbacks::Login listener) const {
    Call("login", JavaType::Void, {AdapterOf<KivoGuestLoginListener>(std::move(listener))});
}
void KivoGuestLoginScene::createAndLogin(KivoSceneCallbacks::Login listener) const {
    Call("createAndLogin", JavaType::Void, {AdapterOf<KivoGuestCreateAndLoginListener>(std::move(listener))});
}

void KivoThirdPartyAccountLoginScene::checkCandidate(const KivoThirdPartyAuthorizationProfile& profile,
                                                     KivoSceneCallbacks::Check listener) const {
    // The arguments are positional: the profile comes first and the adapter last.
    Call("checkCandidate", JavaType::Void,
         {profile.Value(), AdapterOf<KivoThirdPartyAccountLoginCheckListener>(std::move(listener))});
}
void KivoThirdPartyAccountLoginScene::login(const KivoThirdPartyAuthorizationProfile& profile,
                                            KivoSceneCallbacks::Login listener) const {
    Call("login", JavaType::Void,
         {profile.Value(), AdapterOf<KivoThirdPartyAccountLoginListener>(std::move(listener))});
}
void KivoThirdPartyAccountLoginScene::createAndLogin(const KivoThirdPartyAuthorizationProfile& profile,
                                                     KivoSceneCallbacks::Login listener) const {
    Call("createAndLogin", JavaType::Void,
         {profile.Value(), AdapterOf<KivoThirdPartyAccountCreateAndLoginListener>(std::move(listener))});
}

void KivoVessraLoginScene::checkCandidate(KivoSceneCallbacks::Check listener) const {
    // The behavior is set on the same Java scene before the check starts, so that the check
    // already runs with it.
    Call("setBehavior", JavaType::Void, {BrowserBehavior()});
    Call("checkCandidate", JavaType::Void,
         {FrameWork::ActivityBridge::currentActivity(),
          AdapterOf<KivoVessraLoginCheckListener>(std::move(listener))});
}
void KivoVessraLoginScene::login(KivoSceneCallbacks::Login listener) const {
    // The context is static, so this works on any instance of the scene and ignores the instance's
    // own object. With no context, or a null one, the listener is dropped without being called.
    if (!mLoginResult || mLoginResult->isNull()) return;
    mLoginResult->Call("login", JavaType::Void, {AdapterOf<KivoVessraLoginListener>(std::move(listener))});
}
void KivoVessraLoginScene::createAndLogin(KivoSceneCallbacks::Login listener) const {
    if (!mLoginResult || mLoginResult->isNull()) return;
    mLoginResult->Call("createAndLogin", JavaType::Void,
                       {AdapterOf<KivoVessraCreateAndLoginListener>(std::move(listener))});
}

void KivoThirdPartyAccountBindingScene::bind(const KivoThirdPartyAuthorizationProfile& profile,
                                             KivoSceneCallbacks::Bind listener) const {
    Call("bind", JavaType::Void,
         {profile.Value(), AdapterOf<KivoThirdPartyAccountBindListener>(std::move(listener))});
}
void KivoVessraBindingScene::bind(KivoSceneCallbacks::Bind listener) const {
    // As with the login check, the behavior must be in place before the call that uses it.
    Call("setBehavior", JavaType::Void, {BrowserBehavior()});
    Call("bind", JavaType::Void,
         {FrameWork::ActivityBridge::currentActivity(),
          AdapterOf<KivoVessraBindingListener>(std::move(listener))});
}

KivoGuestLoginScene KivoAccountLoginScene::getGuestLoginScene() const {
    return KivoGuestLoginScene(Call("getGuestLoginScene", JavaType::Object));
}
KivoThirdPartyAccountLoginScene KivoAccountLoginScene::getThirdPartyAccountLoginScene() const {
    return KivoThirdPartyAccountLoginScene(Call("getThirdPartyAccountLoginScene", JavaType::Object));
}
KivoVessraLoginScene KivoAccountLoginScene::getKivoVessraLoginScene() const {
    // The Java method has no Kivo in its name, unlike the C++ one; the text must match the Java
    // side.
    return KivoVessraLoginScene(Call("getVessraLoginScene", JavaType::Object));
}
KivoThirdPartyAccountBindingScene KivoAccountBindScene::getThirdPartyAccountBindingScene() const {
    return KivoThirdPartyAccountBindingScene(Call("getThirdPartyAccountBindingScene", JavaType::Object));
}
KivoVessraBindingScene KivoAccountBindScene::getKivoVessraBindingScene() const {
    return KivoVessraBindingScene(Call("getVessraBindingScene", JavaType::Object));
}
