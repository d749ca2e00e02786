#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/android/JavaClass.h"
#include "platform/android/JavaProxy.h"

// The native utilities of the app's plug-in and of the kit's engine bridge
// class: platform tokens, the Huawei player, opening another app, native
// share and price formatting. Unlike every other kit answer, the token and
// player answers call their listener at once on the plug-in's thread,
// without the bridge's queue: the login flows that ask rely on that.
class KivoSDKUtils {
public:
    using Text = std::optional<std::string>;
    using GoogleTokenListener = std::function<void(bool succeed, std::string token)>;
    using HuaweiTokenListener =
        std::function<void(bool succeed, Text token, Text displayName, int32_t errorCode)>;
    // The nine texts in the order of the plug-in's notice.
    using HuaweiPlayerListener =
        std::function<void(bool succeed, Text openId, Text accessToken, Text displayName, Text gameAuthSign,
                           Text ts, Text playerLevel, Text playerId, Text unionId, Text openSign)>;
    using ShareListener = std::function<void(bool succeed)>;

    // The plug-in's listener interfaces.
    static const std::string GoogleAccountTokenInterface;
    static const std::string HuaweiLoginInterface;
    static const std::string HuaweiGetGamePlayerInterface;
    static const std::string TokenInterface;
    static const std::string MsgBoxReturnInterface;
    static const std::string WeChatLoginInterface;

    // Made on first use; looks the two native classes up.
    static std::shared_ptr<KivoSDKUtils> shareInstance();

    void FetchGooglePlayToken(GoogleTokenListener listener);
    void FetchHuaweiToken(HuaweiTokenListener listener);
    void HuaweiGetPlayer(HuaweiPlayerListener listener);
    bool wakeUpApp(const std::string& appUrlScheme);
    // The listener hears true once the plug-in returns, whatever the share
    // sheet did: the plug-in reports nothing back.
    void ShareMore(const std::string& title, const std::string& message, const std::string& image,
                   const ShareListener& listener);
    void ShareText(const std::string& title, const std::string& message, const ShareListener& listener);
    std::string FormatPrice(const std::string& price);

    // Proxies of plug-in interfaces that nothing asks for yet; each calls
    // its listener on the notifying thread.
    static std::shared_ptr<android::JavaProxy> TokenListener(std::function<void(bool, std::string)> listener);
    static std::shared_ptr<android::JavaProxy> MsgBoxReturnListener(std::function<void(bool sure)> listener);
    // (succeed, code, installed): onSuccess(code) (true, code, true),
    // onError() (false, nil, true), onUninstall() (false, nil, false).
    static std::shared_ptr<android::JavaProxy> WeChatLoginListener(
        std::function<void(bool succeed, Text token, bool installed)> listener);

    std::shared_ptr<android::JavaClass> mUtilsClass;
    std::shared_ptr<android::JavaClass> mNativeUtilsClass;
};
