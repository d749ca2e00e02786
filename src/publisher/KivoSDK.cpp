/*
 * Connects the game to the publisher kit: calls go out through the core object in mTarselObject,
 * and the init and login answers come back through listener proxies. Those proxies run outside the
 * main thread's update, so they wrap the result and post an action to m_q, which OnUpdate works
 * off. OnCreate must run first, because it makes the queue and fetches the core object.
 * loadParamFromConfig then picks a game entry from the channel's built-in asset, resets the core
 * for that game and installs a new configuration provider.
 */
#include "publisher/KivoSDK.h"

#include <array>
#include <exception>

#include <fmt/format.h>

#include "framework/ActivityBridge.h"
#include "framework/GameConfig.h"
#include "framework/LMDebuger.h"
#include "framework/ServiceSettings.h"
#include "platform/android/JavaBridge.h"
#include "platform/android/JavaBuiltins.h"
#include "platform/host/Asset.h"
#include "platform/host/Host.h"
#include "platform/host/Preferences.h"
#include "platform/host/Resources.h"
#include "publisher/KivoLogin.h"
#include "publisher/KivoPayment.h"
#include "publisher/KivoUserProfile.h"

using android::JavaType;
using android::JavaValue;
using FrameWork::LMDebuger;
using Channel = FrameWork::FrameWorkConfig::ChannelEnum;

namespace {

// Without a loaded configuration the channel is Unknown, which has no asset, so gameConfig logs an
// error and returns null.
Channel CurrentChannel() {
    const auto* config = FrameWork::GameConfig::Config();
    return config ? config->PlatformChannelValue : Channel::Unknown;
}

// The asset of the channel and the ChinaMainland it stands for; null name
// for a channel without one.
std::pair<const char*, bool> ChannelAsset(Channel channel) {
    switch (channel) {
        case Channel::IOS:
        case Channel::Android:
            return {"GameConfig", false};
        case Channel::IOSCN:
        case Channel::AndroidCN:
            return {"GameConfigCN", true};
        case Channel::AndroidHW:
            return {"GameConfigHW", false};
        case Channel::AndroidSAMSUNG:
            return {"GameConfigSamsung", false};
        case Channel::AndroidBeta:
            return {"GameConfigBeta", false};
        default:
            return {nullptr, false};
    }
}

// The init listener proxy: every answer is logged; with a listener the
// configuration record is published before the action that reads it is posted.
std::shared_ptr<android::JavaProxy> MakeInitFinishedProxy(
    std::shared_ptr<KivoMainThreadQueue> queue, KivoSDK::KivoSDKinitFinishListener::Listener listener) {
    // The proxy holds the queue by shared pointer, so a late answer can still be posted after the
    // bridge has gone, though its action may then not run.
    return std::make_shared<android::JavaProxy>(
        KivoSDK::InitFinishedInterface,
        [queue, listener](const android::ProxyCall& call) -> std::optional<JavaValue> {
            const bool initialized = call.method == "onInitialized";
            // An empty optional marks the method as not handled, whereas the empty JavaValue
            // returned further down is a void answer.
            if (!initialized && call.method != "onFailback") return std::nullopt;
            // The kit may pass fewer arguments than expected; a missing one becomes an empty
            // value, which the null checks below handle.
            const JavaValue first = call.args.empty() ? JavaValue{} : call.args[0];
            const JavaValue time = call.args.size() < 2 ? JavaValue{} : call.args[1];
            LMDebuger::Log(initialized ? "KivoSDK Init Finish !" : "KivoSDK Init Failback !");
            // Without a listener the answer ends here, so the application configuration is not
            // published either.
            if (!listener) return JavaValue{};
            std::shared_ptr<KivoAppConfig> config;
            if (initialized) {
                if (android::IsNull(first))
                    LMDebuger::Log("KivoSDK Init Finish : KivoPrimaryAppConfig is null");
                // A null configuration is only logged: the wrapper is made around it and the
                // listener still gets its call.
                config = std::make_shared<KivoPrimaryAppConfig>(first);
            } else if (!android::IsNull(first)) {
                // A failback delivers a backup object, and the real configuration has to be taken
                // out of it first.
                config =
                    std::make_shared<KivoPrimaryAppConfig>(KivoPrimaryAppConfigBackup(first).getAppconfig());
            } else {
                LMDebuger::Log("KivoSDK Init Failback : KivoPrimaryAppConfigBackup is null");
                config = std::make_shared<KivoPrimaryAppConfig>();
            }
            KivoSDK::setAppConfig(config);
            KivoEasternStandardTime standardTime(time);
            // The configuration is read when the action runs, not captured here. If two answers
            // arrive before the queue is worked off, both calls see the later configuration, while
            // each keeps its own time value.
            queue->Post([listener, standardTime] { listener(KivoSDK::appConfig(), standardTime); });
            return JavaValue{};
        });
}

// Turns the two quick-login answers into one listener shape that always carries an exception and a
// session. The half that does not apply is default-constructed, so the listener has to look at the
// exception to tell success from failure.
std::shared_ptr<android::JavaProxy> MakeQuickLoginProxy(std::shared_ptr<KivoMainThreadQueue> queue,
                                                        KivoSDK::KivoQuickLoginListener::Listener listener) {
    return std::make_shared<android::JavaProxy>(
        KivoSDK::QuickLoginInterface,
        [queue, listener](const android::ProxyCall& call) -> std::optional<JavaValue> {
            const JavaValue first = call.args.empty() ? JavaValue{} : call.args[0];
            if (call.method == "OnLoggedIn") {
                LMDebuger::Log("quick Login success");
                if (listener) {
                    // The session is wrapped on the calling thread and captured by copy, so the
                    // queued action does not refer to the call's arguments.
                    KivoSession session(first);
                    queue->Post([listener, session] { listener(KivoException(), session); });
                }
                return JavaValue{};
            }
            if (call.method == "OnError") {
                LMDebuger::Log("quick Login error");
                if (listener) {
                    KivoException exception(first);
                    // On failure the listener gets the kit's exception together with an empty
                    // session.
                    queue->Post([listener, exception] { listener(exception, KivoSession()); });
                }
                return JavaValue{};
            }
            return std::nullopt;
        });
}

}  // namespace

// Returns the living bridge or makes a new one on its own host object. _instance is weak and does
// not keep the bridge alive; callers that hold the returned pointer do.
std::shared_ptr<KivoSDK> KivoSDK::shareInstance() {
    auto instance = _instance.lock();
    // A destroyed component can still be held by someone's shared pointer, so a successful lock
    // alone does not prove that it is usable.
    if (instance && !instance->IsDestroyed()) return instance;
    auto& hostRef = host::Host::Current();
    auto object = hostRef.CreateObject("KivoSDK");
    instance = object->AddComponent<KivoSDK>();
    _instance = instance;
    // The bridge has to survive scene changes, since kit answers and queued actions can span them.
    hostRef.DontDestroyOnLoad(object.get());
    return instance;
}

void KivoSDK::OnCreate() {
    // This is only the starting value; loadParamFromConfig replaces it with the id of the selected
    // entry.
    mGameID = FrameWork::ServiceSettings::Current()->Get(FrameWork::ServiceSettings::DefaultGameIdKey);
    m_q = std::make_shared<KivoMainThreadQueue>();
    // From here on the static RunInMainThread can accept actions, before any kit class is looked
    // up.
    s_queue.store(m_q);
    // A missing kit class is logged and setup goes on, so the queue and the activity listeners
    // work even when mTarselObject was never filled.
    try {
        mKivoSDKClass = android::JavaBridge::FindClass(CoreClassName);
        mTarselObject = KivoObject(KivoCall::Static(CoreClassName, "tarsel", JavaType::Object)).GetObject();
        // The fundamental object is not kept: nothing asks it for anything yet.
        android::JavaBridge::FindClass(FundamentalClassName);
    } catch (const std::exception& e) {
        LMDebuger::LogError(std::string("Failed to find the publisher kit's classes: ") + e.what() + ".");
    }
    // The posting function outlives this component, so it holds the queue weakly; once the queue
    // is gone, actions are dropped silently.
    std::weak_ptr<KivoMainThreadQueue> queue = m_q;
    FrameWork::ActivityBridge::SetMainThreadPost([queue](std::function<void()> action) {
        if (auto q = queue.lock()) q->Post(std::move(action));
    });
    // The activity listeners also hold the bridge weakly, so they neither extend its life nor call
    // into it after it is freed.
    std::weak_ptr<KivoSDK> self = std::static_pointer_cast<KivoSDK>(shared_from_this());
    FrameWork::ActivityBridge::setActivityListener(
        [self](int requestCode, int resultCode, KivoObject intent) {
            if (auto bridge = self.lock()) bridge->onActivityResult(requestCode, resultCode, intent);
        },
        [self](KivoObject intent) {
            if (auto bridge = self.lock()) bridge->onNewIntent(intent);
        });
}

void KivoSDK::OnUpdate() {
    // One RunOne call per update spreads a burst of answers over several updates instead of
    // running them all in one.
    if (m_q) m_q->RunOne();
}

void KivoSDK::OnDestroy() {
    auto mine = m_q;
    // The shared queue is cleared only if it is still this component's own. If a newer bridge has
    // already stored its queue, the exchange fails and that queue stays in place.
    s_queue.compare_exchange_strong(mine, nullptr);
}

// Can be called from the kit's threads: it takes its own reference to the queue from the atomic,
// so a concurrent OnDestroy cannot free the queue during the post.
void KivoSDK::RunInMainThread(std::function<void()> action) {
    auto queue = s_queue.load();
    if (!queue) {
        LMDebuger::Log("A kit answer came before the kit bridge and was dropped.");
        return;
    }
    queue->Post(std::move(action));
}

size_t KivoSDK::QueuedCount() {
    auto queue = s_queue.load();
    return queue ? queue->Count() : 0;
}

// Reads mTarselObject at each call, so calls made after reset reach the newly fetched core object.
JavaValue KivoSDK::Core(const std::string& method, JavaType answer, const std::vector<JavaValue>& args) {
    return KivoCall::Method(mTarselObject, method, answer, args);
}

// Loads the channel's configuration on first use and caches it. Only success is cached: a failure
// returns null, logs an error, and the next call tries again. The returned pointer refers to the
// cached value in _gameConfig, so callers must not free it.
const KivoGameConfig* KivoSDK::gameConfig() {
    if (_gameConfig) return &*_gameConfig;
    const Channel channel = CurrentChannel();
    const auto [name, chinaMainland] = ChannelAsset(channel);
    if (!name) {
        LMDebuger::LogError("no platformChannel gameconfig: " +
                            FrameWork::FrameWorkConfig::ChannelName(channel));
        return nullptr;
    }
    auto* hostPtr = host::Host::CurrentOrNull();
    // No running host is treated like a missing asset, so an early call fails with the same log
    // line.
    auto asset = hostPtr ? hostPtr->BuiltIn().Load<host::DataAsset>(name) : nullptr;
    if (!asset) {
        LMDebuger::LogError(
            fmt::format("Failed to load the game configuration '{}': no such built-in asset.", name));
        return nullptr;
    }
    try {
        auto config = KivoGameConfig::FromJson(asset->Data());
        // The flag follows the channel, whatever the JSON says: AndroidCN gives true, AndroidHW
        // gives false.
        config.ChinaMainland = chinaMainland;
        // Stored only after parsing has succeeded, so an exception leaves the cache empty and the
        // next call loads again.
        _gameConfig = std::move(config);
    } catch (const std::exception& e) {
        LMDebuger::LogError(fmt::format("Failed to load the game configuration '{}': {}", name, e.what()));
        return nullptr;
    }
    return &*_gameConfig;
}

std::optional<std::vector<KivoGameConfig::GamesItem>> KivoSDK::gameItems() {
    const auto* config = gameConfig();
    // The result is empty both when the configuration cannot be loaded and when it has no Android
    // list.
    if (!config) return std::nullopt;
    return config->Android;
}

// Applies the configuration entry for the selected language to the kit. It returns false before
// touching the core if there is no configuration, no Android list or no matching entry, so the
// previous game's setup then stays in force.
bool KivoSDK::loadParamFromConfig() {
    const auto* config = gameConfig();
    if (!config || !config->Android) return false;
    const KivoGameConfig::GamesItem* entry = nullptr;
    // The first entry with the selected language wins; a later duplicate is ignored.
    for (const auto& item : *config->Android)
        if (item.Language == m_SelectLanguage) {
            entry = &item;
            break;
        }
    if (!entry) return false;
    LMDebuger::LogFormat(FrameWork::LoggeTag::NONE, "Selected GameConfig：{0}", entry->ToString());
    // This has to come before the Core calls below: reset replaces mTarselObject, and the provider
    // must be installed on the new core object.
    reset(entry->GameId);
    auto activity = FrameWork::ActivityBridge::currentActivity();
    KivoConfigurationProvider provider(
        KivoCall::New(ProviderClassName, {android::JavaRef{}, activity, std::string(), android::JavaRef{}}));
    provider.Call("setApplication", JavaType::Void, {FrameWork::ActivityBridge::getApplication()});
    // getGameDelegate makes a delegate if there is none, so the provider is given one even before
    // the game has set any character data.
    provider.Call("setGameDelegate", JavaType::Void, {android::Ref(getGameDelegate()->Proxy())});
    // Kept because the ordinal getters, such as getDataCenter, ask this provider.
    mProvider = provider;
    provider.Call("setGameId", JavaType::Void, {entry->GameId});
    mGameID = entry->GameId;
    provider.Call("setChinaMainland", JavaType::Void, {config->ChinaMainland});
    // Only the AndroidHW channel turns this on; for other channels the provider's own default
    // stands.
    if (CurrentChannel() == Channel::AndroidHW) provider.Call("setIsOAIDEnabled", JavaType::Void, {true});
    // The provider is handed over once its application, delegate, game id and region flag are set,
    // so the core does not receive a half-filled one.
    Core("setConfigurationProvider", JavaType::Void, {provider.Value()});
    // Replaces the default list that supportTypes may already have filled in.
    mSupportTypes = entry->SupportLoginTypes;
    KivoPayment::shareInstance()->SetUseLecagyPayment(config->PaymentLegacy);
    Core("setConfFileName", JavaType::Void, {config->ConfFileName});
    return true;
}

void KivoSDK::ChangeGame(const std::string& gameID) {
    LMDebuger::LogFormat(FrameWork::LoggeTag::NONE, "ChangeGame:{0}", gameID);
    host::Host::Current().Prefs().SetString("KivoGameID", gameID);
    loadParamFromConfig();
}

// Returns the selected entry's login types, or fills in four defaults if none have been set. The
// reference points into mSupportTypes, so a caller that keeps the list across a
// loadParamFromConfig call should copy it.
const std::vector<std::string>& KivoSDK::supportTypes() {
    if (!mSupportTypes)
        mSupportTypes = std::vector<std::string>{
            ThirdAccountPlatformType::GUEST, ThirdAccountPlatformType::FACEBOOK,
            ThirdAccountPlatformType::KIVOACCOUNT, ThirdAccountPlatformType::GOOGLE_PLAY};
    return *mSupportTypes;
}

void KivoSDK::reset(const std::string& gameId) {
    KivoCall::Static(CoreClassName, "reset", JavaType::Void, {gameId});
    // The core object is fetched again after the static reset, so later Core calls go to the
    // instance that belongs to the new game id.
    mTarselObject = KivoObject(KivoCall::Static(CoreClassName, "tarsel", JavaType::Object)).GetObject();
}

void KivoSDK::initialize(const std::string& name, KivoSDKinitFinishListener::Listener listener) {
    // The proxy captures m_q, so OnCreate must have run before this call. An empty listener is
    // allowed; the answer is then only logged.
    Core("initialize", JavaType::Void, {name, android::Ref(MakeInitFinishedProxy(m_q, std::move(listener)))});
}

void KivoSDK::quickLogin(KivoQuickLoginListener::Listener listener) {
    LMDebuger::Log("call quick Login");
    // Needs m_q from OnCreate for the same reason as initialize; success and error both reach the
    // listener through the queue.
    Core("quickLogin", JavaType::Void, {android::Ref(MakeQuickLoginProxy(m_q, std::move(listener)))});
}

void KivoSDK::setLoginDelegate(std::function<void(KivoSession expiredSession)> listener) {
    auto delegate = std::make_shared<KivoLogin::KivoLoginDelegate>(std::move(listener));
    Core("setLoginDelegate", JavaType::Void, {android::Ref(delegate)});
}

void KivoSDK::startup() {
    Core("startup", JavaType::Void);
}

android::JavaRef KivoSDK::getPreparedAccountManagementGuideline() {
    return KivoObject(Core("getPreparedAccountManagementGuideline", JavaType::Object)).GetObject();
}

android::JavaRef KivoSDK::getPreparedCompliance() {
    return KivoObject(Core("getPreparedCompliance", JavaType::Object)).GetObject();
}

// Registers the delegate with the core and keeps it. Null asks for a fresh default delegate, and
// the return value is the one actually in use.
std::shared_ptr<KivoGameDelegate> KivoSDK::setGameDelegate(std::shared_ptr<KivoGameDelegate> delegate) {
    if (!delegate) delegate = std::make_shared<KivoGameDelegate>();
    Core("setGameDelegate", JavaType::Void, {android::Ref(delegate->Proxy())});
    mGameDelegate = delegate;
    return delegate;
}

std::shared_ptr<KivoGameDelegate> KivoSDK::getGameDelegate() {
    // Makes and keeps a delegate without registering it with the core; loadParamFromConfig passes
    // it on through the provider instead.
    if (!mGameDelegate) mGameDelegate = std::make_shared<KivoGameDelegate>();
    return mGameDelegate;
}

void KivoSDK::setCharID(int64_t id) {
    // With no delegate yet, one is made and registered first, so the pointer is not null below.
    // The other character and server setters do the same.
    if (!mGameDelegate) setGameDelegate();
    mCharID = id;
    // The delegate takes the id as text, so 42 is passed as "42", while mCharID keeps the number.
    mGameDelegate->setCharID(std::to_string(id));
}

void KivoSDK::setCharName(const std::string& name) {
    if (!mGameDelegate) setGameDelegate();
    mGameDelegate->setCharName(name);
}

void KivoSDK::setCharLevel(int64_t level) {
    if (!mGameDelegate) setGameDelegate();
    mGameDelegate->setCharLevel(std::to_string(level));
}

void KivoSDK::setServerID(int64_t id) {
    if (!mGameDelegate) setGameDelegate();
    mServerID = id;
    // Unlike the character and line ids, the server id goes to the delegate as a number.
    mGameDelegate->setServerID(id);
}

void KivoSDK::setServerLineID(int64_t lineID) {
    if (!mGameDelegate) setGameDelegate();
    mGameDelegate->setServerLineID(std::to_string(lineID));
}

void KivoSDK::setCustomInfo(std::optional<std::map<std::string, std::string>> info) {
    if (!mGameDelegate) setGameDelegate();
    mGameDelegate->setCustomInfo(std::move(info));
}

std::string KivoSDK::UDID() {
    return KivoCall::Text(Core("UDID", JavaType::String));
}

// Tells whether the user's guest binding belongs to this device by looking for the device id
// inside each guest key. With device id "abc", a guest key "x-abc" gives BIND_CURRENT_DEVICE, a
// lone guest key "x-def" gives BIND_NO_CURRENT_DEVICE, and no guest binding gives NONE.
KivoSDKConstant::GuestBindState KivoSDK::GetGuestBindState(KivoUserProfile& user) {
    using KivoSDKConstant::GuestBindState;
    const auto bindings = user.getBindingProfiles();
    const std::string deviceId = UDID();
    std::vector<std::shared_ptr<KivoUserBindingProfile>> guests;
    bool onThisDevice = false;
    for (const auto& binding : *bindings) {
        LMDebuger::Log("BindState  : " + binding->MaskedString());
        if (binding->getTypeEnum() != KivoLoginType::GUEST) continue;
        guests.push_back(binding);
        // The empty check matters because find with an empty string matches at position 0, which
        // would make every guest key count as this device.
        if (!deviceId.empty() && binding->getKey().find(deviceId) != std::string::npos) onThisDevice = true;
    }
    // A match outweighs any guest bindings of other devices, so it is tested first.
    if (onThisDevice) return GuestBindState::BIND_CURRENT_DEVICE;
    if (guests.empty()) return GuestBindState::NONE;
    // Keys are masked before logging because they can contain a device id.
    for (const auto& guest : guests) LMDebuger::Log(" Bind other device :" + MaskKey(guest->getKey()));
    return GuestBindState::BIND_NO_CURRENT_DEVICE;
}

void KivoSDK::OnGameSessionCreated(const std::string& sessionID) {
    Core("onGameSessionCreated", JavaType::Void, {sessionID});
}

void KivoSDK::onActivityResult(int requestCode, int resultCode, const KivoObject& intent) {
    LMDebuger::LogFormat(FrameWork::LoggeTag::NONE, "onActivityResult:requestCode：{0} resultCode:{1}",
                         requestCode, resultCode);
    // Results go to the payment object whatever their request code, so telling them apart is left
    // to it.
    KivoPayment::shareInstance()->onActivityResult(requestCode, resultCode, intent);
}

void KivoSDK::requestPermissions(const std::vector<std::string>& permissions, std::function<void()>) {
    KivoCall::Static("androidx.core.app.ActivityCompat", "requestPermissions", JavaType::Void,
                     {FrameWork::ActivityBridge::currentActivity(), android::JavaStringArray{permissions},
                      int32_t{10001}});
}

void KivoSDK::setAppId(const std::string& appId) {
    Core("setAppId", JavaType::Void, {appId});
}
std::string KivoSDK::getAppId() {
    return KivoCall::Text(Core("getAppId", JavaType::String));
}
void KivoSDK::setGameId(const std::string& gameId) {
    Core("setGameId", JavaType::Void, {gameId});
}
void KivoSDK::setApplication() {
    Core("setApplication", JavaType::Void, {FrameWork::ActivityBridge::getApplication()});
}
void KivoSDK::setPushMessageCustomHandle(bool flag) {
    Core("setPushMessageCustomHandle", JavaType::Void,
         {FrameWork::ActivityBridge::getApplication(), android::BoxBoolean(flag)});
}
void KivoSDK::setGCMSenderId(const std::string& id) {
    Core("setGCMSenderId", JavaType::Void, {id});
}
std::string KivoSDK::getGCMSenderId() {
    return KivoCall::Text(Core("getGCMSenderId", JavaType::String));
}
void KivoSDK::setSwitchHttps(bool flag) {
    Core("setSwitchHttps", JavaType::Void, {android::BoxBoolean(flag)});
}
bool KivoSDK::isSwitchHttps() {
    return KivoCall::Flag(Core("isSwitchHttps", JavaType::Bool));
}

namespace {
constexpr const char* kIdcClass = "com.qsk.sdk.QSKSDKConstant$QSKIDC";
constexpr const char* kFamilyClass = "com.qsk.sdk.QSKSDKConstant$QSKFamily";
// The position in each list is the enum's numeric value, so the order here must follow the enum
// declarations.
constexpr std::array<const char*, 4> kIdcNames = {"SND", "TW", "SG", "EU"};
constexpr std::array<const char*, 3> kFamilyNames = {"KIVO", "QSK", "VESSRA"};

template <size_t N>
std::string MemberName(const std::array<const char*, N>& names, int32_t value) {
    // A value outside the list becomes its decimal text instead of reading past the array: with
    // kIdcNames, 2 gives "SG" and 7 gives "7". Negative values are tested before the cast, which
    // would turn them into huge indexes.
    if (value < 0 || static_cast<size_t>(value) >= N) return std::to_string(value);
    return names[static_cast<size_t>(value)];
}
}  // namespace

void KivoSDK::setDataCenter(KivoSDKConstant::KivoIDC idc) {
    // The kit expects its own Java enum constant, so the number is turned into a constant name and
    // then into an object of the kit's enum class.
    Core("setDataCenter", JavaType::Void,
         {KivoObject::EnumToObject(MemberName(kIdcNames, static_cast<int32_t>(idc)), kIdcClass)});
}
int32_t KivoSDK::ProviderOrdinal(const std::string& method) {
    // Reads from the provider kept by loadParamFromConfig, not from the core object, and converts
    // the returned Java enum to a number.
    return KivoObject::ObjectToEnum(mProvider.Call(method, JavaType::Object));
}
int32_t KivoSDK::getDataCenter() {
    return ProviderOrdinal("getDataCenter");
}
void KivoSDK::setRegionalCenter(KivoSDKConstant::KivoIDC idc) {
    Core("setRegionalCenter", JavaType::Void,
         {KivoObject::EnumToObject(MemberName(kIdcNames, static_cast<int32_t>(idc)), kIdcClass)});
}
int32_t KivoSDK::getRegionalCenter() {
    return ProviderOrdinal("getRegionalCenter");
}
void KivoSDK::setFamily(KivoSDKConstant::KivoFamily family) {
    Core("setFamily", JavaType::Void,
         {KivoObject::EnumToObject(MemberName(kFamilyNames, static_cast<int32_t>(family)), kFamilyClass)});
}
int32_t KivoSDK::getFamily() {
    return ProviderOrdinal("getFamily");
}
int32_t KivoSDK::getDeviceIdStrategy() {
    return ProviderOrdinal("getDeviceIdStrategy");
}
int32_t KivoSDK::getPaymentStrategy() {
    return ProviderOrdinal("getPaymentStrategy");
}
void KivoSDK::setEnhancedSecretKey(const std::string& key) {
    Core("setEnhancedSecretKey", JavaType::Void, {key});
}
std::string KivoSDK::getEnhancedSecretKey() {
    return KivoCall::Text(Core("getEnhancedSecretKey", JavaType::String));
}
void KivoSDK::setChinaMainland(bool flag) {
    // The flag is boxed for the core, whereas loadParamFromConfig gives the provider's method of
    // the same name a plain bool.
    Core("setChinaMainland", JavaType::Void, {android::BoxBoolean(flag)});
}
bool KivoSDK::isChinaMainland() {
    return KivoCall::Flag(Core("isChinaMainland", JavaType::Bool));
}
void KivoSDK::setUseExternalStorage(bool flag) {
    Core("setUseExternalStorage", JavaType::Void, {android::BoxBoolean(flag)});
}
bool KivoSDK::isUseExternalStorage() {
    return KivoCall::Flag(Core("isUseExternalStorage", JavaType::Bool));
}
bool KivoSDK::isUMSTransportSecurityEnabled() {
    return KivoCall::Flag(Core("isUMSTransportSecurityEnabled", JavaType::Bool));
}
void KivoSDK::setUMSTransportSecurityEnabled(bool flag) {
    KivoCall::Method(mKivoSDKFunObject, "setUMSTransportSecurityEnabled", JavaType::Void,
                     {android::BoxBoolean(flag)});
}
// Forwards the end of the activity to the core. It is separate from OnDestroy, which differs only
// in case and withdraws this component's queue.
void KivoSDK::onDestroy() {
    Core("onDestroy", JavaType::Void);
}

KivoTranslator KivoSDK::getPreparedTranslator() {
    return KivoTranslator(KivoObject(Core("getPreparedTranslator", JavaType::Object)).GetObject());
}

KivoAppRating KivoSDK::getAppRating() {
    return KivoAppRating(Core("getAppRating", JavaType::Object));
}

KivoAgreementSigning KivoSDK::getAgreementSigning() {
    // The kit's method has "Prepared" in its name, unlike this one, so a search for the Java side
    // must use the longer name.
    return KivoAgreementSigning(Core("getPreparedAgreementSigning", JavaType::Object));
}
