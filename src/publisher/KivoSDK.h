#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/KivoObject.h"
#include "framework/SystemLanguage.h"
#include "platform/android/JavaClass.h"
#include "platform/host/Component.h"
#include "publisher/KivoAgreementSigning.h"
#include "publisher/KivoAppConfig.h"
#include "publisher/KivoAppRating.h"
#include "publisher/KivoException.h"
#include "publisher/KivoGameConfig.h"
#include "publisher/KivoGameDelegate.h"
#include "publisher/KivoMainThreadQueue.h"
#include "publisher/KivoSDKConstant.h"
#include "publisher/KivoSession.h"
#include "publisher/KivoTranslator.h"

class KivoUserProfile;

// The bridge to the publisher's native service kit: one component on the
// persistent object "KivoSDK", which also parents the kit's other
// components. It holds the kit's core object, applies the channel's game
// configuration, starts the kit and its quick login, answers the kit's
// questions about the player, and owns the main-thread queue: the kit calls
// back on threads of its own, its proxies post, and one posted action runs
// per frame. Its frame also delivers the Facebook kit's answers, which that
// kit hands out only on a frame that asks for them.
class KivoSDK : public host::Component {
public:
    static constexpr const char* CoreClassName = "com.qsk.sdk.QSKSDK";
    static constexpr const char* FundamentalClassName = "com.qsk.sdk.QSKSDKFundamental";
    static constexpr const char* ProviderClassName = "com.qsk.sdk.QSKConfigurationProvider";
    static constexpr const char* InitFinishedInterface = "com.qsk.sdk.Tarsel$QSKSDKInitFinishedListener";
    static constexpr const char* QuickLoginInterface = "com.qsk.sdk.kit.listener.QSKQuickLoginListener";
    static constexpr int32_t PURCHASE_QUEST_CODE = 53714;
    static constexpr int32_t CASHIERDESK_REQUEST_PAY_CODE = 19001;
    static constexpr int32_t ACTIVITY_RESULT_OK = -1;

    struct KivoSDKinitFinishListener {
        using Listener = std::function<void(std::shared_ptr<KivoAppConfig> appconfig,
                                            KivoEasternStandardTime standardTime)>;
    };
    struct KivoQuickLoginListener {
        using Listener = std::function<void(KivoException exception, KivoSession session)>;
    };

    // The instance; the first call makes the persistent object "KivoSDK" with
    // the component. A destroyed instance counts as none. Main thread.
    static std::shared_ptr<KivoSDK> shareInstance();
    // Any thread: appends to the bridge's queue; dropped (logged) before the
    // bridge exists.
    static void RunInMainThread(std::function<void()> action);
    // Actions waiting in the bridge's queue.
    static size_t QueuedCount();

    // The channel's configuration, loaded at the first access that finds
    // one; null (logged) for an unknown channel or a missing asset.
    const KivoGameConfig* gameConfig();
    std::optional<std::vector<KivoGameConfig::GamesItem>> gameItems();
    // Applies the entry of m_SelectLanguage to the kit: true once the kit
    // was reset and given a provider.
    bool loadParamFromConfig();
    void ChangeGame(const std::string& gameID);
    // The applied entry's login platforms, or the default four.
    const std::vector<std::string>& supportTypes();
    void setSupportTypes(std::vector<std::string> types) { mSupportTypes = std::move(types); }
    void reset(const std::string& gameId);

    void initialize(const std::string& name, KivoSDKinitFinishListener::Listener listener);
    void quickLogin(KivoQuickLoginListener::Listener listener);
    // Session expiries through the core, heard on the main thread.
    void setLoginDelegate(std::function<void(KivoSession expiredSession)> listener);
    void startup();

    android::JavaRef getPreparedAccountManagementGuideline();
    android::JavaRef getPreparedCompliance();
    KivoTranslator getPreparedTranslator();
    KivoAppRating getAppRating();
    // A new wrapper over the core's prepared agreement signing on every call.
    KivoAgreementSigning getAgreementSigning();
    // The publisher game id in use (mGameID).
    const std::string& getGameId() const { return mGameID; }

    void setCharID(int64_t id);
    void setCharName(const std::string& name);
    void setCharLevel(int64_t level);
    void setServerID(int64_t id);
    void setServerLineID(int64_t lineID);
    void setCustomInfo(std::optional<std::map<std::string, std::string>> info);
    int64_t getCharID() const { return mCharID; }
    int64_t getServerID() const { return mServerID; }
    std::shared_ptr<KivoGameDelegate> setGameDelegate(std::shared_ptr<KivoGameDelegate> delegate = nullptr);
    std::shared_ptr<KivoGameDelegate> getGameDelegate();

    std::string UDID();
    // Whether the user's guest bindings open on this device; logs each
    // binding with its key masked, since a guest key holds the device id.
    KivoSDKConstant::GuestBindState GetGuestBindState(KivoUserProfile& user);
    void OnGameSessionCreated(const std::string& sessionID);

    void onActivityResult(int requestCode, int resultCode, const KivoObject& intent);
    void onNewIntent(const KivoObject&) {}
    // The listener is not called: the kit answers nothing for this request.
    void requestPermissions(const std::vector<std::string>& permissions, std::function<void()> listener = {});

    // Plain kit settings, one core call each.
    void setAppId(const std::string& appId);
    std::string getAppId();
    void setGameId(const std::string& gameId);
    void setApplication();
    void setPushMessageCustomHandle(bool flag);
    void setGCMSenderId(const std::string& id);
    std::string getGCMSenderId();
    void setSwitchHttps(bool flag);
    bool isSwitchHttps();
    void setDataCenter(KivoSDKConstant::KivoIDC idc);
    int32_t getDataCenter();
    void setRegionalCenter(KivoSDKConstant::KivoIDC idc);
    int32_t getRegionalCenter();
    void setFamily(KivoSDKConstant::KivoFamily family);
    int32_t getFamily();
    int32_t getDeviceIdStrategy();
    int32_t getPaymentStrategy();
    // The key goes to the kit and nowhere else.
    void setEnhancedSecretKey(const std::string& key);
    std::string getEnhancedSecretKey();
    void setChinaMainland(bool flag);
    bool isChinaMainland();
    void setUseExternalStorage(bool flag);
    bool isUseExternalStorage();
    bool isUMSTransportSecurityEnabled();
    void setUMSTransportSecurityEnabled(bool flag);
    void onDestroy();

    // The configuration of the last initialisation answer; any thread.
    static std::shared_ptr<KivoAppConfig> appConfig() { return s_appConfig.load(); }
    static void setAppConfig(std::shared_ptr<KivoAppConfig> config) { s_appConfig.store(std::move(config)); }

    static inline Lumara::SystemLanguage m_SelectLanguage = Lumara::SystemLanguage::English;

    std::string mGameID;
    android::JavaRef mTarselObject;
    android::JavaRef mKivoSDKFunObject;
    KivoConfigurationProvider mProvider;
    std::optional<std::vector<std::string>> mSupportTypes;

    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    android::JavaValue Core(const std::string& method, android::JavaType answer,
                            const std::vector<android::JavaValue>& args = {});
    int32_t ProviderOrdinal(const std::string& method);

    std::shared_ptr<android::JavaClass> mKivoSDKClass;
    int64_t mCharID = 0;
    int64_t mServerID = 0;
    std::shared_ptr<KivoGameDelegate> mGameDelegate;
    std::optional<KivoGameConfig> _gameConfig;
    std::shared_ptr<KivoMainThreadQueue> m_q;

    static inline std::weak_ptr<KivoSDK> _instance;
    // The live bridge's queue, for posts from kit threads.
    static inline std::atomic<std::shared_ptr<KivoMainThreadQueue>> s_queue;
    static inline std::atomic<std::shared_ptr<KivoAppConfig>> s_appConfig;
};
