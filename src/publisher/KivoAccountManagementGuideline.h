#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/KivoObject.h"
#include "publisher/KivoAccountManagerGuidelineCompatProxy.h"
#include "publisher/KivoAccountScenes.h"
#include "publisher/KivoException.h"
#include "publisher/KivoListenerAdapter.h"
#include "publisher/KivoSession.h"
#include "publisher/KivoUserProfile.h"

// The kit's account-management guideline: the user profile and the login
// and binding scenes. The kit may prepare a new guideline at any time, so
// every operation first takes the one prepared now.
class KivoAccountManagementGuideline : public KivoObject {
public:
    static constexpr const char* GuidelineClassName =
        "com.qsk.sdk.accountmanagementguideline.QSKAccountManagementGuideline";

    // The load-user adapter: the answer is wrapped on the kit's thread and
    // only the call is posted.
    class KivoAccountManagementGuidelineListener
        : public KivoListenerAdapter<std::function<void(KivoException, KivoUserProfile)>> {
    public:
        static constexpr const char* Interface =
            "com.qsk.sdk.accountmanagementguideline.QSKAccountManagementGuideline$"
            "QSKAccountManagementGuidelineListener";
        using Listener = std::function<void(KivoException, KivoUserProfile)>;
        explicit KivoAccountManagementGuidelineListener(Listener listener)
            : KivoListenerAdapter(Interface, std::move(listener)) {}

    protected:
        std::optional<android::JavaValue> Answer(const android::ProxyCall& call) override;
    };

    // Hears the kit's session expiries.
    class KivoAccountManagementGuidelineDelegate
        : public KivoListenerAdapter<std::function<void(KivoSession)>> {
    public:
        static constexpr const char* Interface =
            "com.qsk.sdk.accountmanagementguideline.QSKAccountManagementGuidelineDelegate";
        using Listener = std::function<void(KivoSession)>;
        explicit KivoAccountManagementGuidelineDelegate(Listener listener)
            : KivoListenerAdapter(Interface, std::move(listener)) {}

    protected:
        std::optional<android::JavaValue> Answer(const android::ProxyCall& call) override;
    };

    // The one wrapper, made on first use; any thread.
    static std::shared_ptr<KivoAccountManagementGuideline> shareInstance();

    void setAccountManagementGuidelineDelegate(KivoAccountManagementGuidelineDelegate::Listener listener);
    // Sends the bridge's supported login types, then loads; the answer comes
    // on the main thread.
    void loadUser(KivoAccountManagementGuidelineListener::Listener listener);
    void setSupportTypes(std::vector<std::string> types);
    // Registers the proxy, or a new one when none is given.
    std::shared_ptr<KivoAccountManagerGuidelineCompatProxy> setCompatProxy(
        std::shared_ptr<KivoAccountManagerGuidelineCompatProxy> proxy = nullptr);
    KivoAccountLoginScene getAccountLoginScene();
    KivoAccountBindScene getAccountBindScene();
    KivoUserProfile getUserProfile();
    // A cached profile that matches the current session answers at once, on
    // the caller's thread; otherwise the user is loaded.
    static void loadUserFromServerOrCache(KivoAccountManagementGuidelineListener::Listener listener);

    std::shared_ptr<KivoAccountManagerGuidelineCompatProxy> mCompatProxy;

private:
    // Takes the guideline the kit has prepared now; any thread.
    android::JavaRef Refresh();
    android::JavaValue Prepared(const std::string& method, android::JavaType answer,
                                const std::vector<android::JavaValue>& args = {});

    std::mutex m_objectMutex;
    static inline std::mutex s_makeMutex;
    static inline std::atomic<std::shared_ptr<KivoAccountManagementGuideline>> _instance;
};
