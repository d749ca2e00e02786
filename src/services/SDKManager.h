#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/BaseCommonCallFun.h"
#include "platform/lua/Ref.h"
#include "publisher/KivoAgreementSigning.h"
#include "services/BaseKivoSDK.h"

namespace FrameWork {

// The scripts' service hub. Its start makes the publisher kit's adapter and
// records itself on the host as ("sdk", "SDKManager.Init"); the kit's start
// and the script listeners of its results follow.
class SDKManager {
public:
    // Once per process.
    static void Init();

    // Applies the channel's configuration entry to the kit (its answer is
    // not checked) and starts the kit. Its answer, one frame after the kit's
    // answer reached the bridge, keeps the server time and posts the step
    // that fires "LoadConfigResult" at once and "InitResult" through the
    // main-thread fires.
    static void InitKivoSDK();
    // Posts the login wrapper's automatic login; its outcome comes on
    // "LoginResult".
    static void AutoLogin();
    // The login wrapper's bind or switch named by a platform text; outcomes
    // on "BindCountResult" and "LoginResult". Only the kit's switch is here.
    static void BindThirdAccount(const std::string& type);
    static void SwitchThirdAccount(const std::string& type);
    // Questions before a change of account then come on
    // "KivoCheckStateResult"; answers the latest question's route.
    static std::function<void(bool)> SetCheckStateBox(bool display);
    // The scripts' answer to the latest question.
    static void SetKivoStateBoxResult(bool result);
    // The kit's game id in kit mode, else the default game id setting.
    static std::string GetKivoGameID();
    // Base64 of the kit's server configuration text; absent before the
    // kit's configuration came.
    static std::optional<std::string> GetServerConfigRawString();
    // The kit's server time, Unix seconds taken as UTC minus five hours;
    // absent until the kit gave one.
    static std::optional<int64_t> ServerTime() { return s_serverTime; }

    // A result listener calling func(target, type name, value) on the main
    // thread; silent while either is nil or released.
    static std::shared_ptr<BaseCommonCallFun> GetListener(luab::Ref func, luab::Ref target);
    static void AddKivoSDKInitResultListener(luab::Ref func, luab::Ref target);
    static void RemoveKivoSDKInitResultListener();
    static void AddLoadAppConfigResultListener(luab::Ref func, luab::Ref target);
    static void RemoveLoadAppConfigResultListener();
    static void AddLoginResultListener(luab::Ref func, luab::Ref target);
    static void RemoveLoginResultListener();
    static void AddBindAccountResultListener(luab::Ref func, luab::Ref target);
    static void RemoveBindAccountResultListener();
    static void AddCheckStateResultListener(luab::Ref func, luab::Ref target);
    static void RemoveCheckStateResultListener();
    static void AddSessionResultListener(luab::Ref func, luab::Ref target);
    static void RemoveSessionResultLitener();

    static KivoSDKFrameWork::BaseKivoSDK* KivoAdapter() { return _kivoSDK.get(); }
    // The adapter, made on first need.
    static KivoSDKFrameWork::BaseKivoSDK& Adapter();
    // Drops the adapter, its listeners and the server time (tests).
    static void Reset();

    // Set by the first Init; false at process start.
    static inline bool m_Inited = false;

    // The agreements of the kit's last answer to the init step's request.
    static const std::vector<KivoAgreement>& AssignedAgreements() { return s_agreements; }

private:
    // The attribution kits start with the publisher kit unless they already have.
    static void StartAttribution();
    // Asks the kit which agreements are assigned, keeping the answer's list.
    static void RequestAssignedAgreements();

    static inline std::unique_ptr<KivoSDKFrameWork::BaseKivoSDK> _kivoSDK;
    static inline std::shared_ptr<BaseCommonCallFun> _kivoInitResult;
    static inline std::shared_ptr<BaseCommonCallFun> _kivoLoadConfigResult;
    static inline std::shared_ptr<BaseCommonCallFun> _kivoLoginResult;
    static inline std::shared_ptr<BaseCommonCallFun> _kivoBindAccountResult;
    static inline std::shared_ptr<BaseCommonCallFun> _kivoCheckStateResult;
    static inline std::shared_ptr<BaseCommonCallFun> _kivoSessionResult;
    static inline std::optional<int64_t> s_serverTime;
    static inline std::vector<KivoAgreement> s_agreements;
};

}  // namespace FrameWork
