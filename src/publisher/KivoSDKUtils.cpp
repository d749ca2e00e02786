/*
 * Carries requests from the game to the plug-in's Java classes and turns their notices back into
 * C++ callbacks. Each asynchronous request builds a proxy whose handler matches the notified
 * method by name, unpacks the arguments by position and calls the listener it captured; its bool
 * tells whether it knew the method. Sharing and price formatting need no proxy and are finished
 * when the call returns.
 */
#include "publisher/KivoSDKUtils.h"

#include <exception>

#include "framework/KivoObject.h"
#include "framework/LMDebuger.h"
#include "platform/android/JavaBridge.h"
#include "publisher/KivoNativeClasses.h"
#include "publisher/KivoProxyArgs.h"

using android::JavaType;
using android::JavaValue;
using android::ProxyCall;
namespace Args = KivoProxyArgs;
namespace Names = KivoNativeClasses;

// The dollar sign joins an outer class to its nested interface in a Java binary name, the form
// that lookup by name expects.
const std::string KivoSDKUtils::GoogleAccountTokenInterface =
    Names::KivoNativeUtils + "$GoogleAccountTokenListener";
const std::string KivoSDKUtils::HuaweiLoginInterface = Names::HuaweiSDKWrap + "$HuaweiLoginListener";
const std::string KivoSDKUtils::HuaweiGetGamePlayerInterface =
    Names::HuaweiSDKWrap + "$HuaweiGetGamePlayerListener";
const std::string KivoSDKUtils::TokenInterface = Names::KivoSDKUtils + "$TokenListener";
const std::string KivoSDKUtils::MsgBoxReturnInterface = Names::KivoSDKUtils + "$MsgBoxReturnListener";
const std::string KivoSDKUtils::WeChatLoginInterface = Names::WeChatLogin + "$WeChatLoginListener";

namespace {

// A failed lookup becomes a logged null, so one absent class stops neither the making of the
// instance nor the lookup of the other class.
std::shared_ptr<android::JavaClass> Find(const std::string& name) {
    try {
        return android::JavaBridge::FindClass(name);
    } catch (const std::exception& e) {
        FrameWork::LMDebuger::LogError(std::string("Failed to find the plug-in's classes: ") + e.what() +
                                       ".");
        return nullptr;
    }
}

// Asks Java for the wrapper's instance on every request and keeps no reference between them.
JavaValue HuaweiWrap() {
    return KivoCall::Static(Names::HuaweiSDKWrap, "getInstance", JavaType::Object);
}

}  // namespace

std::shared_ptr<KivoSDKUtils> KivoSDKUtils::shareInstance() {
    // The static's initialiser runs once, even when several threads arrive together. A class not
    // found then stays null, as the lookup is not repeated.
    static std::shared_ptr<KivoSDKUtils> instance = [] {
        auto made = std::make_shared<KivoSDKUtils>();
        made->mUtilsClass = Find(Names::KivoSDKUtils);
        made->mNativeUtilsClass = Find(Names::KivoNativeUtils);
        return made;
    }();
    return instance;
}

void KivoSDKUtils::FetchGooglePlayToken(GoogleTokenListener listener) {
    // The listener is captured by value because the answer may come after this method has
    // returned.
    auto proxy = Args::MakeProxy(GoogleAccountTokenInterface, [listener](const ProxyCall& call) {
        if (call.method != "onComplete") return false;
        if (listener) listener(Args::Flag(call, 0), Args::Text(call, 1));
        return true;
    });
    KivoCall::Static(Names::KivoNativeUtils, "fetchGoogleToken", JavaType::Void, {android::Ref(proxy)});
}

void KivoSDKUtils::FetchHuaweiToken(HuaweiTokenListener listener) {
    auto proxy = Args::MakeProxy(HuaweiLoginInterface, [listener](const ProxyCall& call) {
        if (call.method == "onSuccess") {
            if (listener) listener(true, Args::Text(call, 0), Args::Text(call, 1), 0);
            return true;
        }
        if (call.method == "onError") {
            // Only a failure carries the plug-in's code; success passes 0 in its place, so the
            // flag decides which arguments count.
            if (listener) listener(false, std::nullopt, std::nullopt, Args::Int(call, 0));
            return true;
        }
        return false;
    });
    KivoCall::Method(HuaweiWrap(), "signIn", JavaType::Void, {android::Ref(proxy)});
}

void KivoSDKUtils::HuaweiGetPlayer(HuaweiPlayerListener listener) {
    auto proxy = Args::MakeProxy(HuaweiGetGamePlayerInterface, [listener](const ProxyCall& call) {
        if (call.method == "onSuccess") {
            // Wraps each argument so that on success all nine texts are present, even when empty,
            // while onError passes nine absent ones.
            auto t = [&call](size_t i) { return Text(Args::Text(call, i)); };
            if (listener) listener(true, t(0), t(1), t(2), t(3), t(4), t(5), t(6), t(7), t(8));
            return true;
        }
        if (call.method == "onError") {
            const Text none;
            if (listener) listener(false, none, none, none, none, none, none, none, none, none);
            return true;
        }
        return false;
    });
    KivoCall::Method(HuaweiWrap(), "getGamePlayer", JavaType::Void, {android::Ref(proxy)});
}

bool KivoSDKUtils::wakeUpApp(const std::string& appUrlScheme) {
    return KivoCall::Flag(KivoCall::Static(Names::KivoSDKUtils, "wakeUpApp", JavaType::Bool, {appUrlScheme}));
}

void KivoSDKUtils::ShareMore(const std::string& title, const std::string& message, const std::string& image,
                             const ShareListener& listener) {
    KivoCall::Static(Names::KivoSDKUtils, "ShareMore", JavaType::Void, {title, message, image});
    // Runs on the caller's thread before ShareMore returns; an exception leaving the call above
    // would skip it.
    if (listener) listener(true);
}

void KivoSDKUtils::ShareText(const std::string& title, const std::string& message,
                             const ShareListener& listener) {
    KivoCall::Static(Names::KivoSDKUtils, "ShareText", JavaType::Void, {title, message});
    if (listener) listener(true);
}

// The price crosses as text both ways, so no parsing or rounding happens on this side.
std::string KivoSDKUtils::FormatPrice(const std::string& price) {
    return KivoCall::Text(KivoCall::Static(Names::KivoSDKUtils, "FormatPrice", JavaType::String, {price}));
}

// Only makes the proxy: no notice arrives until the caller hands it to a Java method that takes
// this interface.
std::shared_ptr<android::JavaProxy> KivoSDKUtils::TokenListener(
    std::function<void(bool, std::string)> listener) {
    return Args::MakeProxy(TokenInterface, [listener](const ProxyCall& call) {
        if (call.method != "onComplete") return false;
        if (listener) listener(Args::Flag(call, 0), Args::Text(call, 1));
        return true;
    });
}

std::shared_ptr<android::JavaProxy> KivoSDKUtils::MsgBoxReturnListener(
    std::function<void(bool sure)> listener) {
    return Args::MakeProxy(MsgBoxReturnInterface, [listener](const ProxyCall& call) {
        if (call.method != "onComplete") return false;
        if (listener) listener(Args::Flag(call, 0));
        return true;
    });
}

std::shared_ptr<android::JavaProxy> KivoSDKUtils::WeChatLoginListener(
    std::function<void(bool succeed, Text token, bool installed)> listener) {
    return Args::MakeProxy(WeChatLoginInterface, [listener](const ProxyCall& call) {
        if (call.method == "onSuccess") {
            if (listener) listener(true, Args::Text(call, 0), true);
        } else if (call.method == "onError") {
            if (listener) listener(false, std::nullopt, true);
        } else if (call.method == "onUninstall") {
            if (listener) listener(false, std::nullopt, false);
        } else {
            // The known methods share the true below, so an unknown one has to leave here or it
            // would count as handled.
            return false;
        }
        return true;
    });
}
