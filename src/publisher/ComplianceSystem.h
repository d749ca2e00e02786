#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/BaseCommonCallFun.h"
#include "framework/KivoObject.h"
#include "platform/lua/Value.h"
#include "publisher/KivoPurchaseRestriction.h"

namespace luab {
class ValueArray;
}

// The player's compliance state as the scripts read it, field by field:
// real-name verification, adult, minor or guest, the daily play window and
// the purchase limits. The kit decides; a check copies its answer here and
// calls the scripts back.
//
// The kit answers on its own threads. An answer is read from the kit there
// into a list of writes, and the writes are applied on the main thread just
// before the callback, in one go: the scripts, which run on the main thread,
// see all of an answer or none of it.
class ComplianceSystem : public std::enable_shared_from_this<ComplianceSystem> {
public:
    static constexpr const char* ClearListenerInterface =
        "com.qsk.sdk.compliance.QSKCompliance$QSKComplianceClearListener";
    static constexpr const char* PanelListenerInterface = "com.qsk.sdk.realname.QSKVerificationPanelListener";
    static constexpr const char* AppearanceClassName =
        "com.qsk.sdk.realname.bean.QSKRealNameVerificationAppearance";
    static constexpr const char* HeaderBackgroundColor = "#CC5368";

    // The writes of one answer, gathered on the kit's thread.
    using Write = std::function<void(ComplianceSystem&)>;

    // Takes the kit's prepared compliance object (main thread).
    ComplianceSystem();

    // Main thread: made on first use.
    static std::shared_ptr<ComplianceSystem> sharedInstance();
    // The shared instance or null, without making one; any thread.
    static std::shared_ptr<ComplianceSystem> Current() { return _instance.load(); }
    static inline std::atomic<std::shared_ptr<ComplianceSystem>> _instance;

    void SetConfigName(const std::string& configName);
    // Raises, naming the index, for an entry that is not a number; the
    // arrays are then left as they were.
    void SetMintutes(const std::vector<luab::Value>& stageTable, const std::vector<luab::Value>& alertTable);
    void Check();
    void showRealNameVerificationPanel();
    bool CheckNeedRealName() const { return RealName && IsGuest; }
    // Whether the moment (Unix seconds, as text) lies strictly inside the
    // window BeginTime..EndTime at UTC+8; false for anything unreadable.
    bool IsBetweenTime(const std::optional<std::string>& currentTimeStamp);
    void SetComplianceCallBack(std::shared_ptr<FrameWork::BaseCommonCallFun> callback);
    void SetComplianceRealNamePanelCloseCallBack(std::shared_ptr<FrameWork::BaseCommonCallFun> callback);
    // A diagnostic line; the identity token is never part of it.
    std::string ToString() const;

    // Main thread: runs an answer's writes, then the check callback.
    void ApplyAnswer(const std::vector<Write>& writes);
    void OnComplianceCallBack();
    void OnComplianceRealNamePanelCloseCallBack();

    // The purchase restriction of the last answer; any thread.
    std::shared_ptr<const KivoPurchaseRestriction> PurchaseRestriction() const { return m_purchase.load(); }
    void SetPurchaseRestriction(std::shared_ptr<const KivoPurchaseRestriction> restriction) {
        m_purchase.store(std::move(restriction));
    }
    const KivoObject& complianceJava() const { return m_complianceJava; }
    const KivoObject& RealNamePanelAppearance() const { return m_RealNamePanelAppearance; }

    bool RealName = false;
    bool AntiAddiction = false;
    bool IsGuest = false;
    bool Adult = false;
    double During = 0;
    std::optional<std::string> Violation;
    std::optional<std::string> ViolationDuring;
    std::optional<std::string> advanceNotice = std::string();
    std::optional<std::string> staged = std::string();
    std::optional<std::string> alert = std::string();
    std::optional<std::string> executed = std::string();
    std::optional<std::string> restricted = std::string();
    std::optional<std::string> stagedOf60Mintutes = std::string();
    std::optional<std::string> stagedOf120Mintutes = std::string();
    std::optional<std::string> alertOf179Minutes = std::string();
    std::optional<std::string> stagedOf30Mintutes = std::string();
    std::optional<std::string> alertOf89Minutes = std::string();
    std::optional<std::string> alertOf59Minutes = std::string();
    std::optional<std::string> forceOffline = std::string();
    std::optional<std::string> overTimeCannotEnterGame = std::string();
    std::optional<std::string> BeginTime = std::string("00:00");
    std::optional<std::string> EndTime = std::string("23:59");
    std::optional<std::string> PurchaseTips = std::string();
    std::optional<std::string> UsedQuotePurchaseTips = std::string();
    bool IsHoliday = false;
    // Native arrays the scripts index; absent until SetMintutes.
    std::shared_ptr<luab::ValueArray> stageOfMintuteArray;
    std::shared_ptr<luab::ValueArray> alertOfMintuteArray;
    std::shared_ptr<luab::ValueArray> stageMintutes;
    std::shared_ptr<luab::ValueArray> alertMintutes;
    int32_t realNameState = -2;
    std::optional<std::string> pi = std::string();
    int32_t juvenilesLevel = 0;
    int32_t realNameMode = 0;
    bool DataOk = false;

private:
    KivoObject m_complianceJava;
    KivoObject m_RealNamePanelAppearance;
    std::atomic<std::shared_ptr<const KivoPurchaseRestriction>> m_purchase;
    std::shared_ptr<FrameWork::BaseCommonCallFun> m_ComplianceCheckCallback;
    std::shared_ptr<FrameWork::BaseCommonCallFun> m_RealNamePanelCloseCallback;
};
