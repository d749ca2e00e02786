#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "publisher/KivoException.h"
#include "publisher/KivoGameItem.h"
#include "publisher/KivoLogin.h"
#include "publisher/KivoSDKConstant.h"
#include "publisher/KivoSession.h"
#include "services/BaseSDK.h"

namespace FrameWork::KivoSDKFrameWork {

// The service adapter over the publisher kit's bridge: the start-up results,
// and the login, binding, check-state and session-expiry results of the
// login wrapper, each turned into one message for the scripts.
class BaseKivoSDK : public BaseSDK {
public:
    static constexpr const char* MsgKivoSessionResult = "KivoSessionResult";
    static constexpr const char* MsgKivoCheckStateResult = "KivoCheckStateResult";

    void Init() override { BaseSDK::Init(); }
    void OnInitResult(std::shared_ptr<SDKMessage> msg) override { BaseSDK::OnInitResult(std::move(msg)); }
    void OnLoadConfigResult(std::shared_ptr<SDKMessage> msg) override {
        BaseSDK::OnLoadConfigResult(std::move(msg));
    }

    // Session expiries from then on reach onSessionExpired.
    void InstallSessionDelegate();
    // "KivoSessionResult" at once: the session's login type, or the empty
    // text for a record without a session.
    void onSessionExpired(const KivoSession& expiredSession);

    // "LoginResult" through the main-thread fires; callable on any thread,
    // though only a success (which always comes on the main thread) touches
    // the kit.
    void OnAutoLoginFinished(std::optional<KivoException> exception, std::optional<KivoSession> session);
    void OnReLoginFinished(std::optional<KivoException> exception, std::optional<KivoSession> session);
    void OnLoginFinished(std::optional<KivoException> exception, std::optional<KivoSession> session,
                         bool reLogin);
    // "BindCountResult" through the main-thread fires; any thread.
    void OnBindFinished(std::optional<KivoException> exception, std::optional<std::string> kivoid);

    // The wrapper's operation named by a platform text; any other text
    // starts nothing and no result follows.
    void BindThirdAccountPlatform(const std::string& type);
    void SiwtchToThirdAccountPlatform(const std::string& type);

    // Installs (true) or clears (false) the login wrapper's check-state box;
    // answers the route of the latest question either way.
    std::function<void(bool)> SetCheckStateBox(bool setbox);
    // Keeps the callback as the answer route and fires "KivoCheckStateResult".
    void CheckStateBox(const std::string& kivoid, AccountState accountState, KivoLoginType loginType,
                       KivoLogin::CheckStateReturn callback);
    // The scripts' answer to the latest question; nothing before one.
    void SetStateboxResult(bool result);

    // The member name of the last known login type; empty until a login or
    // an expiry.
    std::string CacheLastLoginType;
    // The server id the scripts cache for the product catalogue; 1 until set.
    int64_t CacheServerID = 1;

    // The store's item list of the latest login's payment start, delivered
    // on the main thread; empty until it has loaded.
    const std::vector<KivoGameItem>& LoadedGameItems() const { return *m_loadedItems; }

private:
    // Attribution hears the account first.
    void FetchKivoIdStep(const std::string& kivoid);
    // The payment service starts over for the account, last before the
    // scripts hear of the login.
    void PaymentInitStep();

    std::function<void(bool)> _checkStateResultDel;
    // Shared with the item-load listener, which may answer after a reset.
    std::shared_ptr<std::vector<KivoGameItem>> m_loadedItems = std::make_shared<std::vector<KivoGameItem>>();
};

}  // namespace FrameWork::KivoSDKFrameWork
