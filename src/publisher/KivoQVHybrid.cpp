/*
 * Drives the kit's help desk through Java calls, fetching the help-desk object again for each
 * operation. Unread-count notices arrive at a proxy that reads one shared listener slot and queues
 * the listener's call through KivoSDK::RunInMainThread. The bridge in KivoSDK must therefore exist
 * before a notice can be delivered.
 */
#include "publisher/KivoQVHybrid.h"

#include <exception>

#include "framework/ActivityBridge.h"
#include "framework/LMDebuger.h"
#include "platform/android/JavaBridge.h"
#include "publisher/KivoNativeClasses.h"
#include "publisher/KivoProxyArgs.h"
#include "publisher/KivoSDK.h"

using android::JavaType;
using android::JavaValue;
namespace Args = KivoProxyArgs;

std::shared_ptr<KivoQVHybrid> KivoQVHybrid::shareInstance() {
    static std::shared_ptr<KivoQVHybrid> instance = std::make_shared<KivoQVHybrid>();
    return instance;
}

JavaValue KivoQVHybrid::HelpDesk() {
    JavaValue companion;
    try {
        companion = android::JavaBridge::GetStaticField(HybridClassName, "Companion", JavaType::Object);
    } catch (const std::exception& e) {
        FrameWork::LMDebuger::LogError(std::string("Failed to find the help desk: ") + e.what() + ".");
        // A failed lookup answers an empty value, which the callers pass on to KivoCall::Method as
        // the target.
        return {};
    }
    return KivoCall::Method(companion, "sharedInstance", JavaType::Object);
}

void KivoQVHybrid::presentQVH(UnreadCountListener listener) {
    KivoCall::Static(KivoNativeClasses::PhotoSelectorHelper, "initImageLoader", JavaType::Void,
                     {FrameWork::ActivityBridge::currentActivity()});
    setUnreadMessageCountCallback(std::move(listener));
    // The help desk itself is destroyed, not the repayment it holds, before
    // the new repayment is registered; the kit expects it that way.
    if (getRepayment()) destroy();
    // registerRepayment asks for the help desk again, so it works on whatever instance the
    // companion answers after destroy.
    registerRepayment(KivoCall::New(RepaymentClassName));
}

void KivoQVHybrid::OpenQVHPanel() {
    KivoObject proxy(KivoCall::New(KivoNativeClasses::QVHCompactDefaultProxy));
    proxy.Call("SetGameId", JavaType::Void, {KivoSDK::shareInstance()->getGameId()});
    KivoCall::Method(HelpDesk(), "setQVHCompactProxy", JavaType::Void, {proxy.Value()});
    showPanel();
}

void KivoQVHybrid::setUnreadMessageCountCallback(UnreadCountListener listener) {
    // An empty listener is stored as null: the proxy is still registered and accepts notices, but
    // queues nothing.
    s_unreadCallback.store(listener ? std::make_shared<const UnreadCountListener>(std::move(listener))
                                    : nullptr);
    // The proxy captures no listener and reads the slot at each notice, so replacing or removing
    // the listener also affects proxies registered earlier.
    auto proxy = Args::MakeProxy(UnreadCountInterface, [](const android::ProxyCall& call) {
        if (call.method != "onResult") return false;
        if (auto callback = s_unreadCallback.load()) {
            const int32_t resultCode = Args::Int(call, 0);
            // The queued action holds its own shared pointer, so the listener outlives a removal
            // made meanwhile; a call already queued still runs.
            KivoSDK::RunInMainThread([callback, resultCode] { (*callback)(resultCode); });
        }
        return true;
    });
    KivoCall::Method(HelpDesk(), "setUnreadMessageCountCallback", JavaType::Void, {android::Ref(proxy)});
}

void KivoQVHybrid::RemoveQVHUnreadMessageCountCallback() {
    s_unreadCallback.store(nullptr);
}

android::JavaRef KivoQVHybrid::getRepayment() {
    return KivoObject(KivoCall::Method(HelpDesk(), "getRepayment", JavaType::Object)).GetObject();
}

void KivoQVHybrid::registerRepayment(const JavaValue& repayment) {
    KivoCall::Method(HelpDesk(), "registerRepayment", JavaType::Void, {repayment});
}

void KivoQVHybrid::showPanel() {
    KivoCall::Method(HelpDesk(), "showPanel", JavaType::Void, {FrameWork::ActivityBridge::currentActivity()});
}

void KivoQVHybrid::destroy() {
    KivoCall::Method(HelpDesk(), "destroy", JavaType::Void);
}
