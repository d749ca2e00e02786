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
    if (!m_callback) return JavaValue{};
    KivoException exception(Arg(call, 0));
    KivoUserProfile profile(Arg(call, 1));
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
    if (!_instance) {
        auto guideline = std::make_shared<KivoAccountManagementGuideline>();
        try {
            android::JavaBridge::FindClass(GuidelineClassName);
        } catch (const std::exception& e) {
            FrameWork::LMDebuger::LogError(std::string("Failed to find the account guideline's class: ") +
                                           e.what() + ".");
        }
        guideline->Refresh();
        _instance = guideline;
    }
    return _instance;
}

void KivoAccountManagementGuideline::Refresh() {
    mObject = KivoSDK::shareInstance()->getPreparedAccountManagementGuideline();
}

void KivoAccountManagementGuideline::setAccountManagementGuidelineDelegate(
    KivoAccountManagementGuidelineDelegate::Listener listener) {
    Refresh();
    auto delegate = std::make_shared<KivoAccountManagementGuidelineDelegate>(std::move(listener));
    Call("setAccountManagementGuidelineDelegate", JavaType::Void, {android::Ref(delegate)});
}

void KivoAccountManagementGuideline::loadUser(KivoAccountManagementGuidelineListener::Listener listener) {
    Refresh();
    setSupportTypes(KivoSDK::shareInstance()->supportTypes());
    auto adapter = std::make_shared<KivoAccountManagementGuidelineListener>(std::move(listener));
    Call("loadUser", JavaType::Void, {android::Ref(adapter)});
}

void KivoAccountManagementGuideline::setSupportTypes(std::vector<std::string> types) {
    Refresh();
    setCompatProxy();
    KivoAccountManagerGuidelineCompatProxy::setSupportTypes(std::move(types));
}

std::shared_ptr<KivoAccountManagerGuidelineCompatProxy> KivoAccountManagementGuideline::setCompatProxy(
    std::shared_ptr<KivoAccountManagerGuidelineCompatProxy> proxy) {
    Refresh();
    if (!proxy) proxy = std::make_shared<KivoAccountManagerGuidelineCompatProxy>();
    Call("setCompatProxy", JavaType::Void, {android::Ref(proxy)});
    mCompatProxy = proxy;
    return proxy;
}

KivoAccountLoginScene KivoAccountManagementGuideline::getAccountLoginScene() {
    Refresh();
    return KivoAccountLoginScene(
        Call("getAccountLoginScene", JavaType::Object, {FrameWork::ActivityBridge::getApplication()}));
}

KivoAccountBindScene KivoAccountManagementGuideline::getAccountBindScene() {
    Refresh();
    return KivoAccountBindScene(
        Call("getAccountBindScene", JavaType::Object, {FrameWork::ActivityBridge::getApplication()}));
}

KivoUserProfile KivoAccountManagementGuideline::getUserProfile() {
    Refresh();
    return KivoUserProfile(Call("getUserProfile", JavaType::Object));
}

void KivoAccountManagementGuideline::loadUserFromServerOrCache(
    KivoAccountManagementGuidelineListener::Listener listener) {
    auto guideline = shareInstance();
    KivoUserProfile profile = guideline->getUserProfile();
    if (!profile.isNull() && !profile.getBindingProfiles()->empty()) {
        const KivoSession session = KivoSession::currentSession();
        if (profile.getKivoID() == session.getKivoId() &&
            session.getLoginType() == profile.getLoginTypeEnum()) {
            if (listener) listener(KivoException(), profile);
            return;
        }
    }
    guideline->loadUser(std::move(listener));
}
