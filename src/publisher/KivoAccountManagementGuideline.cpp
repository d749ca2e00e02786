/*
 * Wraps the kit's account guideline object and brings its answers to the main thread. Calls go
 * through Prepared, which fetches the kit's current object first, so no method depends on an
 * object taken earlier. Loading a user first installs a compat proxy and the supported login
 * types, then passes an adapter whose Answer posts the result. loadUserFromServerOrCache skips
 * that trip when the profile at hand already fits the current session.
 */
#include "publisher/KivoAccountManagementGuideline.h"

#include "framework/ActivityBridge.h"
#include "framework/LMDebuger.h"
#include "platform/android/JavaBridge.h"
#include "publisher/KivoSDK.h"

using android::JavaType;
using android::JavaValue;

std::optional<JavaValue> KivoAccountManagementGuideline::KivoAccountManagementGuidelineListener::Answer(
    const android::ProxyCall& call) {
    if (call.method != "onComplete") return std::nullopt;
    // Without a callback the call still counts as handled, but nothing is read or posted.
    if (!m_callback) return JavaValue{};
    KivoException exception(Arg(call, 0));
    KivoUserProfile profile(Arg(call, 1));
    // The callback is copied into the task, so the task does not depend on this listener still
    // existing.
    KivoSDK::RunInMainThread([callback = m_callback, exception, profile] { callback(exception, profile); });
    return JavaValue{};
}

std::optional<JavaValue> KivoAccountManagementGuideline::KivoAccountManagementGuidelineDelegate::Answer(
    const android::ProxyCall& call) {
    if (call.method != "onSessionExpired") return std::nullopt;
    if (!m_callback) return JavaValue{};
    const JavaValue session = Arg(call, 0);
    KivoSDK::RunInMainThread([callback = m_callback, session] { callback(KivoSession(session)); });
    return JavaValue{};
}

std::shared_ptr<KivoAccountManagementGuideline> KivoAccountManagementGuideline::shareInstance() {
    // The token logins reach here from the plug-in's thread while the main
    // thread may be making it: it is made once and published whole.
    if (auto instance = _instance.load()) return instance;
    std::lock_guard lock(s_makeMutex);
    // Another thread may have published an instance while this one waited for the lock; without
    // the second look there would be two.
    if (auto instance = _instance.load()) return instance;
    auto guideline = std::make_shared<KivoAccountManagementGuideline>();
    try {
        android::JavaBridge::FindClass(GuidelineClassName);
    } catch (const std::exception& e) {
        // A missing class is only logged, and setup goes on.
        FrameWork::LMDebuger::LogError(std::string("Failed to find the account guideline's class: ") +
                                       e.what() + ".");
    }
    // Must precede the store, as other threads can use the instance as soon as it is published.
    guideline->Refresh();
    _instance.store(guideline);
    return guideline;
}

android::JavaRef KivoAccountManagementGuideline::Refresh() {
    android::JavaRef prepared = KivoSDK::shareInstance()->getPreparedAccountManagementGuideline();
    // The lock covers only the assignment, not the call into the kit. The local is returned
    // instead of mObject, which another thread may already have replaced.
    std::lock_guard lock(m_objectMutex);
    mObject = prepared;
    return prepared;
}

JavaValue KivoAccountManagementGuideline::Prepared(const std::string& method, JavaType answer,
                                                   const std::vector<JavaValue>& args) {
    // Each call goes to the object it took itself, whatever another thread
    // takes meanwhile.
    return KivoCall::Method(Refresh(), method, answer, args);
}

void KivoAccountManagementGuideline::setAccountManagementGuidelineDelegate(
    KivoAccountManagementGuidelineDelegate::Listener listener) {
    auto delegate = std::make_shared<KivoAccountManagementGuidelineDelegate>(std::move(listener));
    Prepared("setAccountManagementGuidelineDelegate", JavaType::Void, {android::Ref(delegate)});
}

void KivoAccountManagementGuideline::loadUser(KivoAccountManagementGuidelineListener::Listener listener) {
    // The types and the proxy have to be in place before the kit starts loading.
    setSupportTypes(KivoSDK::shareInstance()->supportTypes());
    auto adapter = std::make_shared<KivoAccountManagementGuidelineListener>(std::move(listener));
    Prepared("loadUser", JavaType::Void, {android::Ref(adapter)});
}

void KivoAccountManagementGuideline::setSupportTypes(std::vector<std::string> types) {
    setCompatProxy();
    KivoAccountManagerGuidelineCompatProxy::setSupportTypes(std::move(types));
}

std::shared_ptr<KivoAccountManagerGuidelineCompatProxy> KivoAccountManagementGuideline::setCompatProxy(
    std::shared_ptr<KivoAccountManagerGuidelineCompatProxy> proxy) {
    // Passing none installs a fresh default proxy, which happens on each loadUser through
    // setSupportTypes.
    if (!proxy) proxy = std::make_shared<KivoAccountManagerGuidelineCompatProxy>();
    Prepared("setCompatProxy", JavaType::Void, {android::Ref(proxy)});
    // Recorded after the kit call, so if that throws, the previous proxy remains the recorded one.
    mCompatProxy = proxy;
    return proxy;
}

KivoAccountLoginScene KivoAccountManagementGuideline::getAccountLoginScene() {
    return KivoAccountLoginScene(
        Prepared("getAccountLoginScene", JavaType::Object, {FrameWork::ActivityBridge::getApplication()}));
}

KivoAccountBindScene KivoAccountManagementGuideline::getAccountBindScene() {
    return KivoAccountBindScene(
        Prepared("getAccountBindScene", JavaType::Object, {FrameWork::ActivityBridge::getApplication()}));
}

KivoUserProfile KivoAccountManagementGuideline::getUserProfile() {
    return KivoUserProfile(Prepared("getUserProfile", JavaType::Object));
}

void KivoAccountManagementGuideline::loadUserFromServerOrCache(
    KivoAccountManagementGuidelineListener::Listener listener) {
    auto guideline = shareInstance();
    KivoUserProfile profile = guideline->getUserProfile();
    // A profile is reused only if it has bindings and both its ID and its login type equal those
    // of the current session. After a switch to another account the IDs differ, so the user is
    // loaded anew.
    if (!profile.isNull() && !profile.getBindingProfiles()->empty()) {
        const KivoSession session = KivoSession::currentSession();
        if (profile.getKivoID() == session.getKivoId() &&
            session.getLoginType() == profile.getLoginTypeEnum()) {
            // Here the listener runs at once, on the caller's thread and before this method
            // returns, with an empty exception for success. Through loadUser it runs later, on the
            // main thread, so callers must cope with both.
            if (listener) listener(KivoException(), profile);
            return;
        }
    }
    guideline->loadUser(std::move(listener));
}
