#pragma once
#include <functional>
#include <memory>
#include <string>

#include "framework/KivoObject.h"
#include "publisher/KivoException.h"

// The kit's bundle of service addresses (forum, live chat, customer
// service). The kit's bundle object is taken once, when the wrapper is made;
// each answer reaches its listener on the main thread.
class KivoURLBundle : public KivoObject {
public:
    static constexpr const char* ClassName = "com.qsk.sdk.QSKURLBundle";
    static constexpr const char* ListenerInterface = "com.qsk.sdk.QSKURLBundle$KivoURLBundleListener";

    using Listener = std::function<void(KivoException exception, std::string url)>;

    // Takes the kit's "sharedInstance".
    KivoURLBundle();
    static std::shared_ptr<KivoURLBundle> shareInstance();

    void forumURL(Listener listener);
    void livechatURL(Listener listener);
    void paymentLivechatURL(Listener listener);
    void serviceURL(Listener listener);

private:
    void Ask(const std::string& method, Listener listener);
};
