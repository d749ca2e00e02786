#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host/Component.h"
#include "platform/kits/AppsFlyerKit.h"
#include "platform/kits/FirebaseAnalyticsKit.h"

namespace host {
class SceneObject;
}

// The attribution and analytics component, on the object "Advertisement"
// below the kit bridge object, beside the attribution kit's receiver. It
// starts the three measurement kits, sends the game's events to them behind
// their gates, sends the once-per-device and once-per-day events after each
// login (remembered in the preference store), and keeps the attribution
// kit's conversion data. Main thread, except the flag setters, which the
// kits' start-up answers call on their own threads.
class KivoAdvertisementSDK : public host::Component, public kits::AppsFlyerConversionData {
public:
    using onInitComplete = std::function<void()>;
    using ConversionDataListener = std::function<void(const std::string& conversionData)>;
    // Events carry key, value, key, value...; a pair with an empty value is left out.
    using Parameters = std::vector<std::string>;

    // The analytics kit is usable. Setting it also switches the crash
    // reporter's readiness, which framework code reads. Any thread.
    class ReadyFlag {
    public:
        ReadyFlag& operator=(bool ok);
        operator bool() const { return m_ok.load(); }

    private:
        std::atomic<bool> m_ok{false};
    };

    // The instance, made on first use with its object and the kit's
    // receiver. A destroyed instance counts as none.
    static std::shared_ptr<KivoAdvertisementSDK> shareInstance();

    // Starts the attribution and Facebook kits; the Facebook kit's completion
    // sets InitFinish and queues the listener for the main thread.
    void initialized(onInitComplete listener);
    // At once when the analytics start-up has finished, else once it does
    // (a later call replaces the waiting listener).
    void InitFireBase(onInitComplete listener);
    bool FireBaseInitFinish() const { return _firebaseAppInitFinish.load(); }
    // Any thread: stores the flag and queues the waiting listener, if any.
    void SetFireBaseInitFinish(bool finished);
    // The analytics start-up result (kept for callers that name it so).
    void FireBaseInited(bool ok) { fireBaseInitOk = ok; }

    void SendEvent(const std::string& key, const Parameters& parameters);
    void SendAppsFlyerEvent(const std::string& key, const Parameters& parameters);
    void SendFacebookEvent(const std::string& key, const Parameters& parameters);
    // Raises std::invalid_argument, sending nothing, when the sum is not a number.
    void SendFacebookEventBySum(const std::string& key, const std::string& sumValue,
                                const Parameters& parameters);
    void SendFirebaseEvent(const std::string& key, const Parameters& parameters);
    void SendFirebaseEvent(const std::string& key, const std::vector<kits::FirebaseParameter>& parameters);
    void SendAppsFlyerEventKey(const std::string& key, const std::map<std::string, std::string>& values);
    void SendKivoEventCollectionEvent(const std::string& key, const Parameters& parameters);

    // After every successful login: keeps the id and runs the automatic events.
    void OnFetchKivoID(const std::string& strKivoId);

    void onConversionDataSuccess(const std::string& conversionData) override;
    void onConversionDataFail(const std::string& error) override;
    void onAppOpenAttribution(const std::string& attributionData) override;
    void onAppOpenAttributionFailure(const std::string& error) override;
    void AddReceiveConversionDataListener(ConversionDataListener listener);
    const std::string& GetAppsFlyerConversionData() const { return mConversionData; }

    static std::shared_ptr<KivoAdvertisementSDK> Instance() { return _instance.lock(); }
    static std::shared_ptr<kits::AppsFlyerReceiver> AppsFlyer() { return _appsFlyer.lock(); }

    // The Facebook kit has finished its initialisation. Any thread.
    std::atomic<bool> InitFinish{false};
    ReadyFlag fireBaseInitOk;
    onInitComplete mInitCallback;
    std::string mKivoID;
    std::string mConversionData;
    std::string mAttributionData;
    bool initConversionData = false;
    bool initAttributionData = false;
    ConversionDataListener onReceiveConversionDataListener;

    // A destroyed kit reports nothing any more.
    void OnDestroy() override;

private:
    bool FirebaseOpen() const;
    void SignUpEvent();
    void LaunchEvent();
    void RetentionCheck(int day);
    void VersionCheck();
    // AppsFlyer with "userid", Facebook and Firebase without parameters.
    void SendDailyEvent(const std::string& name);
    void Save();

    std::atomic<bool> _firebaseAppInitFinish{false};
    // Guards the finish flag's change together with the waiting listener,
    // so a listener kept while the flag turns is never lost.
    std::mutex m_firebaseMutex;
    onInitComplete _firebaseAppInitFinishListener;

    static inline std::weak_ptr<KivoAdvertisementSDK> _instance;
    static inline std::weak_ptr<kits::AppsFlyerReceiver> _appsFlyer;
    static inline std::weak_ptr<host::SceneObject> AdGO;
};
