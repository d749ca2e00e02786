/*
 * Asks the kit for service addresses. The four public methods differ only in the kit method they
 * name; Ask does the work, passing the kit a proxy whose onComplete carries an exception and an
 * address back to the listener.
 */
#include "publisher/KivoURLBundle.h"

#include "framework/LMDebuger.h"
#include "publisher/KivoProxyArgs.h"
#include "publisher/KivoSDK.h"

using android::JavaType;
namespace Args = KivoProxyArgs;

KivoURLBundle::KivoURLBundle()
    : KivoObject(KivoCall::Static(ClassName, "sharedInstance", JavaType::Object)) {}

std::shared_ptr<KivoURLBundle> KivoURLBundle::shareInstance() {
    // Made on the first call and shared by later ones; C++ guarantees a single initialization even
    // when several threads arrive together.
    static std::shared_ptr<KivoURLBundle> instance = std::make_shared<KivoURLBundle>();
    return instance;
}

void KivoURLBundle::forumURL(Listener listener) {
    Ask("forumURL", std::move(listener));
}
void KivoURLBundle::livechatURL(Listener listener) {
    Ask("livechatURL", std::move(listener));
}
void KivoURLBundle::paymentLivechatURL(Listener listener) {
    Ask("paymentLivechatURL", std::move(listener));
}
void KivoURLBundle::serviceURL(Listener listener) {
    Ask("serviceURL", std::move(listener));
}

void KivoURLBundle::Ask(const std::string& method, Listener listener) {
    auto proxy = Args::MakeProxy(ListenerInterface, [listener](const android::ProxyCall& call) {
        if (call.method != "onComplete") return false;
        FrameWork::LMDebuger::Log("KivoURLBundle.onComplete");
        if (listener) {
            // Both arguments are copied out now, since the queued work must not depend on the
            // `call` reference.
            KivoException exception(Args::Arg(call, 0));
            std::string url = Args::Text(call, 1);
            KivoSDK::RunInMainThread([listener, exception, url] { listener(exception, url); });
        }
        return true;
    });
    Call(method, JavaType::Void, {android::Ref(proxy)});
}
