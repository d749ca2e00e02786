/*
 * Starts the attribution and analytics kits and sends each game event to AppsFlyer, Facebook and
 * Firebase. The kits are started first; OnFetchKivoID then supplies the user id, without which the
 * ordinary senders drop their events, and runs the sign-up, launch, retention and version checks.
 * Those checks keep their progress in the preferences, so an event is not repeated across runs.
 * Kit completions may come on other threads, so they touch little and pass listeners to the
 * main-thread queue.
 */
#include "publisher/KivoAdvertisementSDK.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <regex>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "framework/ActivityBridge.h"
#include "framework/CrashReporter.h"
#include "framework/GameConfig.h"
#include "framework/LMDebuger.h"
#include "framework/ServiceSettings.h"
#include "platform/host/Host.h"
#include "platform/host/Preferences.h"
#include "platform/host/WallClock.h"
#include "platform/kits/FacebookKit.h"
#include "publisher/KivoLoginTypes.h"
#include "publisher/KivoSDK.h"
#include "publisher/KivoSession.h"

using FrameWork::LMDebuger;
using FrameWork::ServiceSettings;
using host::WallClock;

namespace {

// Names the object made in shareInstance and is also what GetConversionData is given, so both uses
// must keep the same text.
constexpr const char* kObjectName = "Advertisement";
// This text and the launch one are both event names and preference keys: renaming one also forgets
// that the event was sent.
constexpr const char* kSignUp = "SIGN_UP";
constexpr const char* kLaunch = "KIVO_LAUNCH";
constexpr const char* kOsVersionCheck = "OSVersionCheck";
// Stands for a date never stored. LaunchEvent compares against it, while RetentionCheck passes it
// to Parse and relies on it not reading as a date.
constexpr const char* kNoDate = "0";

// The channels whose store is the China one, and the beta channel, which
// has no store app id.
constexpr int32_t kChannelIosCn = 3;
constexpr int32_t kChannelAndroidCn = 4;
constexpr int32_t kChannelAndroidBeta = 7;

bool IsCurrencyEvent(const std::string& key) {
    return key == "spend_virtual_currency" || key == "earn_virtual_currency";
}

// The non-empty pairs of a flat list, in list order.
std::vector<std::pair<std::string, std::string>> Pairs(const KivoAdvertisementSDK::Parameters& parameters) {
    std::vector<std::pair<std::string, std::string>> pairs;
    // Adding to i, not subtracting from the size, keeps an empty list from wrapping around. A last
    // key without a value is ignored: {"a", "1", "b"} gives only a.
    for (size_t i = 0; i + 1 < parameters.size(); i += 2)
        if (!parameters[i + 1].empty()) pairs.emplace_back(parameters[i], parameters[i + 1]);
    return pairs;
}

std::map<std::string, std::string> TextMap(const KivoAdvertisementSDK::Parameters& parameters) {
    std::map<std::string, std::string> map;
    // With a repeated key the first value wins, as emplace does not overwrite. The typed list for
    // Firebase keeps both.
    for (auto& [key, value] : Pairs(parameters)) map.emplace(std::move(key), std::move(value));
    return map;
}

// A whole decimal number text, nothing before or after it; none otherwise.
std::optional<double> ReadNumber(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The end check rejects "12abc", where reading stops at the a, and the finite check rejects
    // "inf" and "nan", which from_chars accepts.
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// The typed parameters of the analytics kit: texts, except the currency
// events' "value", which must be a number.
std::vector<kits::FirebaseParameter> TypedParameters(const std::string& key,
                                                     const KivoAdvertisementSDK::Parameters& parameters) {
    std::vector<kits::FirebaseParameter> typed;
    const bool currency = IsCurrencyEvent(key);
    for (auto& [name, value] : Pairs(parameters)) {
        // An empty "value" never gets here, because Pairs has dropped it; such an event goes out
        // without the parameter and does not throw. "12.5" becomes the number 12.5, while "12,5"
        // throws.
        if (currency && name == "value") {
            auto number = ReadNumber(value);
            if (!number)
                throw std::invalid_argument(
                    fmt::format("Failed to send event '{}': value '{}' is not a number.", key, value));
            typed.push_back({name, *number});
        } else {
            typed.push_back({name, value});
        }
    }
    return typed;
}

host::Preferences& Prefs() {
    return host::Host::Current().Prefs();
}

std::string LowerCase(std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char can hold.
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// Assigning also tells the crash reporter, so its state follows the flag; set the flag only
// through this operator.
KivoAdvertisementSDK::ReadyFlag& KivoAdvertisementSDK::ReadyFlag::operator=(bool ok) {
    m_ok.store(ok);
    FrameWork::CrashReporter::SetReady(ok);
    return *this;
}

std::shared_ptr<KivoAdvertisementSDK> KivoAdvertisementSDK::shareInstance() {
    auto instance = _instance.lock();
    // The weak pointer can still lock while someone holds a destroyed component, so that case is
    // tested too and a new object is built.
    if (instance && !instance->IsDestroyed()) return instance;
    auto bridge = KivoSDK::shareInstance();
    auto object = host::Host::Current().CreateObject(kObjectName, bridge->Object());
    instance = object->AddComponent<KivoAdvertisementSDK>();
    _appsFlyer = object->AddComponent<kits::AppsFlyerReceiver>();
    _instance = instance;
    AdGO = object;
    return instance;
}

void KivoAdvertisementSDK::initialized(onInitComplete listener) {
    mInitCallback = listener;
    const auto settings = ServiceSettings::Current();
    // The user id is set before the SDK starts, so that what it reports from the start already
    // carries it. It is a one-field JSON text, not the bare id.
    kits::AppsFlyerKit::SetCustomerUserId(
        nlohmann::json{{"g_id", KivoSDK::shareInstance()->getGameId()}}.dump());
    const auto* config = FrameWork::GameConfig::Config();
    // Without a config the channel is 0, which keeps the global app id. Channels 3 and 4 take the
    // China id and 7 gets an empty one.
    const int32_t channel = config ? config->PlatformChannel() : 0;
    std::string appId = settings->Get(ServiceSettings::AttributionAppIdGlobalKey);
    if (channel == kChannelIosCn || channel == kChannelAndroidCn)
        appId = settings->Get(ServiceSettings::AttributionAppIdChinaKey);
    else if (channel == kChannelAndroidBeta)
        appId.clear();
    kits::AppsFlyerKit::InitSDK(settings->Get(ServiceSettings::AttributionDeveloperKey), appId, nullptr);
    kits::AppsFlyerKit::SetHost("", settings->Get(ServiceSettings::AttributionHostKey));
    kits::AppsFlyerKit::StartSDK();
    kits::AppsFlyerKit::GetConversionData(kObjectName);
    // The completion may come on a kit thread: it touches only the flag and
    // hands the listener to the bridge's queue.
    std::weak_ptr<KivoAdvertisementSDK> self =
        std::static_pointer_cast<KivoAdvertisementSDK>(shared_from_this());
    kits::FacebookKit::Init([self, listener = std::move(listener)] {
        auto sdk = self.lock();
        if (!sdk) return;
        sdk->InitFinish.store(true);
        if (listener) KivoSDK::RunInMainThread(listener);
    });
}

// Calls the listener at once, on the caller's thread, when Firebase has finished; otherwise keeps
// it for SetFireBaseInitFinish. There is one slot, so a second waiting listener replaces the
// first.
void KivoAdvertisementSDK::InitFireBase(onInitComplete listener) {
    {
        // Test and store share one lock, or the finish could slip in between and leave the
        // listener waiting. The call itself is made unlocked, so a listener may call back in.
        std::lock_guard lock(m_firebaseMutex);
        if (!_firebaseAppInitFinish.load()) {
            _firebaseAppInitFinishListener = std::move(listener);
            return;
        }
    }
    if (listener) listener();
}

void KivoAdvertisementSDK::SetFireBaseInitFinish(bool finished) {
    onInitComplete waiting;
    {
        std::lock_guard lock(m_firebaseMutex);
        _firebaseAppInitFinish.store(finished);
        waiting = std::move(_firebaseAppInitFinishListener);
        // A moved-from function has an unspecified state, so the slot is emptied explicitly;
        // otherwise the old listener might run again.
        _firebaseAppInitFinishListener = nullptr;
    }
    // The waiting listener is queued whatever the value of finished, so it has to find out for
    // itself whether Firebase is usable.
    if (waiting) KivoSDK::RunInMainThread(std::move(waiting));
}

bool KivoAdvertisementSDK::FirebaseOpen() const {
    return _firebaseAppInitFinish.load() && fireBaseInitOk && !mKivoID.empty();
}

void KivoAdvertisementSDK::SendEvent(const std::string& key, const Parameters& parameters) {
    if (IsCurrencyEvent(key)) {
        // Built first, so a bad value reaches no kit at all.
        auto typed = TypedParameters(key, parameters);
        SendFacebookEvent(key, parameters);
        SendAppsFlyerEvent(key, parameters);
        SendFirebaseEvent(key, typed);
        return;
    }
    if (!parameters.empty()) {
        LMDebuger::Log(fmt::format("SendEvent with parameters : {0}", key));
        SendAppsFlyerEvent(key, parameters);
        SendFacebookEvent(key, parameters);
        SendFirebaseEvent(key, parameters);
        return;
    }
    LMDebuger::Log(fmt::format("SendEvent with no parameters : {0}", key));
    SendAppsFlyerEvent(key, {});
    SendFacebookEvent(key, {});
    // The type is spelled out because a bare {} would fit both overloads.
    SendFirebaseEvent(key, std::vector<kits::FirebaseParameter>{});
}

void KivoAdvertisementSDK::SendAppsFlyerEvent(const std::string& key, const Parameters& parameters) {
    if (mKivoID.empty()) return;
    kits::AppsFlyerKit::SendEvent(key, TextMap(parameters));
}

void KivoAdvertisementSDK::SendFacebookEvent(const std::string& key, const Parameters& parameters) {
    // Events sent before Facebook is initialized are dropped, not kept for later.
    if (mKivoID.empty() || !kits::FacebookKit::IsInitialized()) return;
    kits::FacebookKit::LogAppEvent(key, std::nullopt, TextMap(parameters));
}

void KivoAdvertisementSDK::SendFacebookEventBySum(const std::string& key, const std::string& sumValue,
                                                  const Parameters& parameters) {
    // The sum is read before the id and kit are checked, so a bad text throws even when nothing
    // would be sent. The kit takes a float, so large sums lose precision: 16777217 arrives as
    // 16777216.
    auto sum = ReadNumber(sumValue);
    if (!sum)
        throw std::invalid_argument(
            fmt::format("Failed to send event '{}': sum '{}' is not a number.", key, sumValue));
    if (mKivoID.empty() || !kits::FacebookKit::IsInitialized()) return;
    kits::FacebookKit::LogAppEvent(key, static_cast<float>(*sum), TextMap(parameters));
}

void KivoAdvertisementSDK::SendFirebaseEvent(const std::string& key, const Parameters& parameters) {
    auto typed = TypedParameters(key, parameters);
    SendFirebaseEvent(key, typed);
}

void KivoAdvertisementSDK::SendFirebaseEvent(const std::string& key,
                                             const std::vector<kits::FirebaseParameter>& parameters) {
    if (!FirebaseOpen()) return;
    kits::FirebaseAnalyticsKit::LogEvent(key, parameters);
}

// Unlike SendAppsFlyerEvent this does not check the id; LaunchEvent puts the user id into the
// values itself.
void KivoAdvertisementSDK::SendAppsFlyerEventKey(const std::string& key,
                                                 const std::map<std::string, std::string>& values) {
    kits::AppsFlyerKit::SendEvent(key, values);
}

void KivoAdvertisementSDK::SendKivoEventCollectionEvent(const std::string&, const Parameters&) {}

void KivoAdvertisementSDK::OnFetchKivoID(const std::string& strKivoId) {
    // The id must be set first and must not be empty: the senders drop events without it, while
    // the checks below mark them done without asking.
    mKivoID = strKivoId;
    SignUpEvent();
    LaunchEvent();
    RetentionCheck(2);
    RetentionCheck(7);
    RetentionCheck(3);
    VersionCheck();
}

void KivoAdvertisementSDK::Save() {
    Prefs().Save();
}

void KivoAdvertisementSDK::SignUpEvent() {
    if (Prefs().HasKey(kSignUp)) return;
    SendAppsFlyerEvent(kSignUp, {"userid", mKivoID});
    SendFacebookEvent(kSignUp, {"kivo_id", mKivoID});
    SendFacebookEvent("fb_mobile_complete_registration", {"fb_registration_method", "facebook"});
    auto session = KivoSession::currentSession();
    // A null session has no login type to ask for, so the method is reported as "google".
    const std::string loginType =
        session.isNull() ? std::string("google") : LowerCase(KivoLoginTypes::Name(session.getLoginType()));
    LMDebuger::Log("loginType: " + loginType);
    SendFirebaseEvent(kSignUp, Parameters{"method", loginType});
    Prefs().SetString(kSignUp, "1");
    Save();
}

void KivoAdvertisementSDK::LaunchEvent() {
    const auto today = WallClock::Today();
    const std::string stored = Prefs().GetString(kLaunch, kNoDate);
    if (stored != kNoDate) {
        // A date that does not read is no launch day: the event goes out again.
        auto last = WallClock::Parse(stored);
        // The count runs from the first day to the second, so this is zero or more when the stored
        // day is today or later. A launch stored yesterday gives -1 and the event goes out.
        if (last && WallClock::DaysBetween(today, *last) >= 0) return;
    }
    if (FrameWork::ActivityBridge::isGooglePlayServicesAvailable()) {
        // The id comes later and perhaps on another thread, so the user id is captured by value
        // and the component is looked up again on the main thread. Without an instance id the
        // event still goes out, lacking that one field.
        kits::FirebaseAnalyticsKit::GetAnalyticsInstanceIdAsync(
            [userId = mKivoID](std::optional<std::string> instanceId) {
                std::map<std::string, std::string> values{{"userid", userId}};
                if (instanceId) values["ga4f_aiid"] = *instanceId;
                KivoSDK::RunInMainThread([values] {
                    if (auto sdk = Instance(); sdk && !sdk->IsDestroyed())
                        sdk->SendAppsFlyerEventKey(kLaunch, values);
                });
            });
    } else {
        SendAppsFlyerEvent(kLaunch, {"userid", mKivoID});
    }
    SendFacebookEvent(kLaunch, {});
    SendFirebaseEvent(kLaunch, std::vector<kits::FirebaseParameter>{});
    // The day is stored without waiting for the instance id, so a second call today does not send
    // again.
    Prefs().SetString(kLaunch, WallClock::Format(today));
    Save();
}

// Sends the retention event only if the game runs exactly on the given day, counting the first day
// as day one. For day 7 the due difference is 6: at 5 it waits, at 6 it sends, and at 8 it sends
// nothing but still closes the check.
void KivoAdvertisementSDK::RetentionCheck(int day) {
    const std::string event = fmt::format("DAY{}_RETENTION", day);
    const std::string firstDayKey = fmt::format("DAY{}_TODAY", day);
    if (day == 7) LMDebuger::Log("OnDaySevenCheck");
    if (Prefs().GetInt(event, 0) == 1) return;
    const auto today = WallClock::Today();
    const auto firstDay = WallClock::Parse(Prefs().GetString(firstDayKey, kNoDate));
    if (!firstDay) {
        // No first day yet, or one that does not read: this is the first run.
        Prefs().SetString(firstDayKey, WallClock::Format(today));
        Save();
        return;
    }
    const int64_t diff = WallClock::DaysBetween(*firstDay, today);
    const int64_t due = day - 1;
    if (day == 2) {
        // Only the first day itself waits here. Any other difference closes the check, even a
        // negative one after the clock was set back, whereas the other days keep waiting then.
        if (diff == 0) return;
        if (diff == 1) SendDailyEvent(event);
    } else {
        if (diff < due) return;
        if (diff == due) SendDailyEvent(event);
    }
    Prefs().SetInt(event, 1);
    Save();
}

void KivoAdvertisementSDK::VersionCheck() {
    if (Prefs().GetInt(kOsVersionCheck, 0) == 1) return;
    const std::string os = host::Host::Current().Device().operatingSystem;
    static const std::regex digits("[0-9]+");
    std::smatch match;
    // The first run of digits counts as the major version, so "Android OS 13 / API-33" gives 13.
    // Without digits, or below 6, nothing is stored and the next call tests again.
    if (!std::regex_search(os, match, digits)) return;
    const std::string text = match.str();
    int64_t major = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), major);
    // A run too long for the type is a version far above 6.
    if (ec != std::errc::result_out_of_range && (ec != std::errc() || major < 6)) return;
    SendDailyEvent(fmt::format("ANDROID_{0}_AND_ABOVE", 6));
    Prefs().SetInt(kOsVersionCheck, 1);
    Save();
}

void KivoAdvertisementSDK::SendDailyEvent(const std::string& name) {
    // Only AppsFlyer is given the user id; the other two kits get the bare event.
    SendAppsFlyerEvent(name, {"userid", mKivoID});
    SendFacebookEvent(name, {});
    SendFirebaseEvent(name, std::vector<kits::FirebaseParameter>{});
}

void KivoAdvertisementSDK::onConversionDataSuccess(const std::string& conversionData) {
    mConversionData = conversionData;
    initConversionData = true;
    if (!onReceiveConversionDataListener) return;
    // The listener is taken out and the slot cleared before the call, so it hears one delivery and
    // may register another from inside. The data and its flag are already set when it runs.
    auto listener = std::move(onReceiveConversionDataListener);
    onReceiveConversionDataListener = nullptr;
    listener(mConversionData);
}

void KivoAdvertisementSDK::onConversionDataFail(const std::string&) {
    // A failure counts as an answer with empty data, so a waiting listener is still released.
    onConversionDataSuccess("");
}

void KivoAdvertisementSDK::onAppOpenAttribution(const std::string& attributionData) {
    // Attribution data is only stored; no listener is told, so readers look at the flag.
    mAttributionData = attributionData;
    initAttributionData = true;
}

void KivoAdvertisementSDK::onAppOpenAttributionFailure(const std::string&) {
    onAppOpenAttribution("");
}

void KivoAdvertisementSDK::AddReceiveConversionDataListener(ConversionDataListener listener) {
    // Replaces an earlier listener. Data that has already come is not replayed; initConversionData
    // shows whether it has.
    onReceiveConversionDataListener = std::move(listener);
}

void KivoAdvertisementSDK::OnDestroy() {
    // Clearing this flag makes FirebaseOpen false, so later Firebase events are dropped.
    if (fireBaseInitOk) fireBaseInitOk = false;
}
