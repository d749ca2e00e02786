/*
 * Joins the scripts to the publisher kit. Calls go down through a single adapter made on first
 * need, and results come back through listeners that wrap a Lua function and its target. Starting
 * the kit is the longest path: the kit's answer stores the server time, then a main-thread step
 * reports the load and init results to the adapter and asks for the agreements. The state is
 * static and so shared by the whole process, until Reset drops it. Callbacks that arrive later
 * look the adapter up again instead of holding on to it.
 */
#include "services/SDKManager.h"

#include <stdexcept>
#include <typeinfo>

#include "framework/CommonCShaperCallFun.h"
#include "framework/CommonLuaCallFun.h"
#include "framework/GameConfig.h"
#include "framework/ServiceSettings.h"
#include "framework/Util.h"
#include "platform/host/Host.h"
#include "platform/lua/Value.h"
#include "publisher/KivoLogin.h"
#include "publisher/KivoAdvertisementSDK.h"
#include "publisher/KivoSDK.h"

namespace FrameWork {

namespace {

// The kit's clock runs on the publisher's eastern time: five hours behind UTC.
constexpr int64_t kServerTimeOffsetSeconds = 5 * 60 * 60;

// The slot keeps shared ownership of the listener so that the matching Remove call can hand the
// adapter the very same object. The parameter has been moved from by then, so the adapter must be
// given the slot.
void Swap(std::shared_ptr<BaseCommonCallFun>& slot, const char* name,
          std::shared_ptr<BaseCommonCallFun> listener) {
    slot = std::move(listener);
    SDKManager::Adapter().AddListener(name, slot);
}

}  // namespace

KivoSDKFrameWork::BaseKivoSDK& SDKManager::Adapter() {
    if (!_kivoSDK) _kivoSDK = std::make_unique<KivoSDKFrameWork::BaseKivoSDK>();
    return *_kivoSDK;
}

// Makes the adapter but does not start the kit. The flag is set before anything else, so a
// repeated call adds no second record until Reset clears it.
void SDKManager::Init() {
    if (m_Inited) return;
    m_Inited = true;
    Adapter();
    if (auto* hostPtr = host::Host::CurrentOrNull()) hostPtr->Records().Add("sdk", "SDKManager.Init");
}

void SDKManager::InitKivoSDK() {
    // Comes first because it makes the adapter if Init has not run; the main-thread step below
    // only looks for an existing one and gives up without it.
    Adapter().Init();
    auto sdk = KivoSDK::shareInstance();
    sdk->loadParamFromConfig();
    const auto* config = GameConfig::Config();
    // With no configuration loaded, the name comes from a default-constructed FrameWorkConfig, so
    // the kit is still given one.
    const std::string name = config ? config->ServerConfigName : FrameWorkConfig{}.ServerConfigName;
    sdk->initialize(name, [](std::shared_ptr<KivoAppConfig>, KivoEasternStandardTime standardTime) {
        // A kit timestamp of 1,700,000,000 is kept as 1,699,982,000, which is 18,000 seconds less.
        // An answer without a time leaves the earlier value in place.
        if (!standardTime.isNone()) s_serverTime = standardTime.getTimestamp() - kServerTimeOffsetSeconds;
        KivoSDK::RunInMainThread([] {
            // KivoAdapter never makes an adapter, unlike Adapter. If Reset ran between the kit's
            // answer and this step, the step ends here instead of bringing a new adapter to life.
            auto* adapter = SDKManager::KivoAdapter();
            if (!adapter) return;
            adapter->InstallSessionDelegate();
            auto loaded = std::make_shared<SDKMessage>();
            // The outcome rests on whether the kit holds a configuration now; the one passed to
            // the callback is not used.
            loaded->Type = KivoSDK::appConfig() ? SDKMessageType::Success : SDKMessageType::Faile;
            adapter->OnLoadConfigResult(loaded);
            // Reached whether or not the configuration loaded, so a failure shows only in the load
            // result's type.
            adapter->OnInitResult(nullptr);
            RequestAssignedAgreements();
        });
    });
    // Stands outside the callback, so attribution does not depend on the kit's answer.
    StartAttribution();
}

void SDKManager::StartAttribution() {
    auto ads = KivoAdvertisementSDK::shareInstance();
    // InitFinish keeps a repeated kit start from initializing attribution again once it has
    // finished.
    if (!ads->InitFinish.load()) ads->initialized({});
}

void SDKManager::RequestAssignedAgreements() {
    KivoSDK::shareInstance()->getAgreementSigning().requestAssignedAgreements(
        [](KivoException, KivoAssignedAgreements agreements) { s_agreements = agreements.getAgreements(); });
}

void SDKManager::AutoLogin() {
    KivoSDK::RunInMainThread([] {
        KivoLogin::shareInstance()->AutoLogin([](KivoException exception, KivoSession session) {
            // The adapter is looked up when the login answers, not when it is posted, so an
            // outcome that arrives after Reset is dropped rather than sent to a destroyed object.
            if (auto* adapter = SDKManager::KivoAdapter())
                adapter->OnAutoLoginFinished(std::move(exception), std::move(session));
        });
    });
}

void SDKManager::BindThirdAccount(const std::string& type) {
    Adapter().BindThirdAccountPlatform(type);
}

void SDKManager::SwitchThirdAccount(const std::string& type) {
    // Without the kit the way back is the login scene, which comes with the
    // hub's account operations.
    const auto* config = GameConfig::Config();
    // A configuration that is not loaded counts as being out of kit mode, so the request then does
    // nothing. BindThirdAccount has no such condition.
    if (config && config->KivoSDKMode) Adapter().SiwtchToThirdAccountPlatform(type);
}

std::function<void(bool)> SDKManager::SetCheckStateBox(bool display) {
    return Adapter().SetCheckStateBox(display);
}

void SDKManager::SetKivoStateBoxResult(bool result) {
    Adapter().SetStateboxResult(result);
}

std::string SDKManager::GetKivoGameID() {
    const auto* config = GameConfig::Config();
    if (config && config->KivoSDKMode) return KivoSDK::shareInstance()->mGameID;
    return ServiceSettings::Current()->Get(ServiceSettings::DefaultGameIdKey);
}

std::optional<std::string> SDKManager::GetServerConfigRawString() {
    auto config = KivoSDK::appConfig();
    if (!config) return std::nullopt;
    // A configuration whose text is empty still returns a value, so nullopt means only that there
    // is no configuration yet.
    return Util::ToBase64String(config->getServerConfigRawString());
}

// The listener holds its own copies of both refs for as long as it lives. They are tested at each
// delivery rather than here, so a ref released after registration silences the listener without
// removing it.
std::shared_ptr<BaseCommonCallFun> SDKManager::GetListener(luab::Ref func, luab::Ref target) {
    return std::make_shared<CommonCShaperCallFun>([func, target](const std::any& value) {
        if (!func || !target) return;
        std::shared_ptr<SDKMessage> msg;
        if (value.has_value()) {
            // The type must match exactly: a plain SDKMessage, not held by shared_ptr, throws as
            // well. An any without a value is allowed and is handled below.
            if (value.type() != typeid(std::shared_ptr<SDKMessage>))
                throw std::invalid_argument(
                    "Failed to deliver a service result: the value is not a result record.");
            msg = std::any_cast<std::shared_ptr<SDKMessage>>(value);
        }
        // Both an empty any and a null record end up here and are reported as a plain success with
        // no value. A sender can therefore pass nothing when there is nothing to tell.
        if (!msg) {
            msg = std::make_shared<SDKMessage>();
            msg->Type = SDKMessageType::Success;
        }
        // The script gets the type as text, not as a number: a Cancel record arrives as
        // func(target, "Cancel", value).
        func.Call({luab::Value(target), luab::Value(SDKMessageTypeName(msg->Type)),
                   CommonLuaCallFun::ToScriptValue(msg->Value)});
    });
}

void SDKManager::AddKivoSDKInitResultListener(luab::Ref func, luab::Ref target) {
    Swap(_kivoInitResult, BaseSDK::MsgInitResult, GetListener(std::move(func), std::move(target)));
}

// Only the adapter is told; the slot keeps its pointer until the next Add or Reset. The other
// Remove methods work the same way.
void SDKManager::RemoveKivoSDKInitResultListener() {
    Adapter().RemoveListener(BaseSDK::MsgInitResult, _kivoInitResult);
}

void SDKManager::AddLoadAppConfigResultListener(luab::Ref func, luab::Ref target) {
    Swap(_kivoLoadConfigResult, BaseSDK::MsgLoadConfigResult,
         GetListener(std::move(func), std::move(target)));
}

void SDKManager::RemoveLoadAppConfigResultListener() {
    Adapter().RemoveListener(BaseSDK::MsgLoadConfigResult, _kivoLoadConfigResult);
}

void SDKManager::AddLoginResultListener(luab::Ref func, luab::Ref target) {
    Swap(_kivoLoginResult, BaseSDK::MsgLoginResult, GetListener(std::move(func), std::move(target)));
}

void SDKManager::RemoveLoginResultListener() {
    Adapter().RemoveListener(BaseSDK::MsgLoginResult, _kivoLoginResult);
}

void SDKManager::AddBindAccountResultListener(luab::Ref func, luab::Ref target) {
    Swap(_kivoBindAccountResult, BaseSDK::MsgBindCountResult,
         GetListener(std::move(func), std::move(target)));
}

void SDKManager::RemoveBindAccountResultListener() {
    Adapter().RemoveListener(BaseSDK::MsgBindCountResult, _kivoBindAccountResult);
}

void SDKManager::AddCheckStateResultListener(luab::Ref func, luab::Ref target) {
    Swap(_kivoCheckStateResult, KivoSDKFrameWork::BaseKivoSDK::MsgKivoCheckStateResult,
         GetListener(std::move(func), std::move(target)));
}

void SDKManager::RemoveCheckStateResultListener() {
    Adapter().RemoveListener(KivoSDKFrameWork::BaseKivoSDK::MsgKivoCheckStateResult, _kivoCheckStateResult);
}

void SDKManager::AddSessionResultListener(luab::Ref func, luab::Ref target) {
    Swap(_kivoSessionResult, KivoSDKFrameWork::BaseKivoSDK::MsgKivoSessionResult,
         GetListener(std::move(func), std::move(target)));
}

// ServicesBindings gives the scripts this method under the same spelling, so a rename here has to
// be matched there and in the scripts.
void SDKManager::RemoveSessionResultLitener() {
    Adapter().RemoveListener(KivoSDKFrameWork::BaseKivoSDK::MsgKivoSessionResult, _kivoSessionResult);
}

// Also forgets the agreements and lets Init run again. Adapter steps still queued on the main
// thread find none and return, unless a new adapter has been made by then.
void SDKManager::Reset() {
    _kivoSDK.reset();
    _kivoInitResult.reset();
    _kivoLoadConfigResult.reset();
    _kivoLoginResult.reset();
    _kivoBindAccountResult.reset();
    _kivoCheckStateResult.reset();
    _kivoSessionResult.reset();
    s_serverTime.reset();
    s_agreements.clear();
    m_Inited = false;
}

}  // namespace FrameWork
