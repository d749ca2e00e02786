/*
 * Holds the compliance state for the scripts and starts the kit calls that fill it. Check writes
 * cautious defaults, hands the kit a listener and returns; the listener later brings a list of
 * writes to ApplyAnswer, which runs them and then the check callback. SetMintutes supplies the
 * marks whose texts an answer fills in, so it should precede the Check that needs them.
 * IsBetweenTime works purely on the stored window, and the panel has a separate listener and
 * callback.
 */
#include "publisher/ComplianceSystem.h"

#include <charconv>
#include <limits>
#include <exception>
#include <stdexcept>

#include <fmt/format.h>

#include "framework/ActivityBridge.h"
#include "framework/LMDebuger.h"
#include "platform/android/JavaProxy.h"
#include "platform/lua/ValueArray.h"
#include "publisher/ComplianceClearListener.h"
#include "publisher/KivoSDK.h"

using android::JavaType;
using FrameWork::LMDebuger;

namespace {

constexpr int64_t SecondsPerDay = 86400;
constexpr int64_t ChinaOffset = 8 * 3600;

// Succeeds only if the entire text is a number: "12a" fails because parsing stops before the end,
// and a value beyond 64 bits fails with an error. A leading minus is accepted, so callers check
// the sign themselves.
bool ParseWhole(std::string_view text, int64_t& out) {
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// "H:mm" or "HH:mm", with optional ":ss": seconds of the day.
std::optional<int64_t> TimeOfDay(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::vector<int64_t> parts;
    size_t start = 0;
    while (true) {
        const size_t colon = text->find(':', start);
        // For the last piece colon is npos; the count is then huge and substr cuts it at the end
        // of the text.
        const std::string_view piece = std::string_view(*text).substr(start, colon - start);
        int64_t n = 0;
        if (piece.size() > 2 || !ParseWhole(piece, n) || n < 0) return std::nullopt;
        parts.push_back(n);
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    if (parts[0] > 23 || parts[1] > 59 || (parts.size() == 3 && parts[2] > 59)) return std::nullopt;
    // "21:30" gives 21 * 3600 + 30 * 60 = 77400.
    return parts[0] * 3600 + parts[1] * 60 + (parts.size() == 3 ? parts[2] : 0);
}

// TimeOfDay refuses an hour above 23, so a window ending at "24:00" would be unreadable without
// this.
void ReplaceMidnight(std::optional<std::string>& text) {
    if (!text) return;
    for (size_t at = text->find("24:00"); at != std::string::npos; at = text->find("24:00", at + 5))
        text->replace(at, 5, "23:59");
}

std::shared_ptr<luab::ValueArray> Marks(const std::vector<int32_t>& minutes) {
    auto array = std::make_shared<luab::ValueArray>(minutes.size());
    // operator[] counts from 0, unlike the Get and Set used when the texts are filled.
    for (size_t i = 0; i < minutes.size(); ++i) (*array)[i] = luab::Value(minutes[i]);
    return array;
}

std::vector<int32_t> MinuteNumbers(const std::vector<luab::Value>& table, const char* which) {
    std::vector<int32_t> minutes;
    for (size_t i = 0; i < table.size(); ++i) {
        if (!table[i].IsNumber())
            throw std::invalid_argument(
                fmt::format("SetMintutes: entry {0} of the {1} table is not a number", i + 1, which));
        minutes.push_back(static_cast<int32_t>(table[i].AsInteger()));
    }
    return minutes;
}

}  // namespace

ComplianceSystem::ComplianceSystem() {
    // Without a bridge the object stays null, and SetConfigName and Check then leave the kit
    // alone.
    if (auto bridge = KivoSDK::shareInstance())
        m_complianceJava = KivoObject(bridge->getPreparedCompliance());
    m_RealNamePanelAppearance = KivoObject(KivoCall::New(AppearanceClassName));
}

std::shared_ptr<ComplianceSystem> ComplianceSystem::sharedInstance() {
    // Load and store are separate steps, so two threads could each make an instance; this is why
    // creation belongs to the main thread.
    if (auto existing = _instance.load()) return existing;
    auto made = std::make_shared<ComplianceSystem>();
    _instance.store(made);
    return made;
}

void ComplianceSystem::SetConfigName(const std::string& configName) {
    if (m_complianceJava.isNull()) return;
    m_complianceJava.Call("setConfigName", JavaType::Void, {configName});
}

void ComplianceSystem::SetMintutes(const std::vector<luab::Value>& stageTable,
                                   const std::vector<luab::Value>& alertTable) {
    // Both tables are read before anything changes.
    const auto stage = MinuteNumbers(stageTable, "stage");
    const auto alerts = MinuteNumbers(alertTable, "alert");
    stageMintutes = Marks(stage);
    alertMintutes = Marks(alerts);
    // The text arrays match the marks in length, slot for slot, and get their texts when a minor's
    // answer is applied.
    stageOfMintuteArray = std::make_shared<luab::ValueArray>(stage.size());
    alertOfMintuteArray = std::make_shared<luab::ValueArray>(alerts.size());
}

void ComplianceSystem::Check() {
    // Until the answer arrives the player is treated as an unverified guest: DataOk is false and
    // CheckNeedRealName is true. Texts such as advanceNotice, and juvenilesLevel, are not reset
    // and keep the last answer's values.
    DataOk = false;
    RealName = AntiAddiction = IsGuest = true;
    Adult = false;
    During = 1.0;
    Violation.reset();
    ViolationDuring.reset();
    SetPurchaseRestriction(nullptr);
    BeginTime = "00:00";
    EndTime = "23:59";
    IsHoliday = false;
    PurchaseTips = "";
    realNameState = -2;
    realNameMode = 0;
    pi = "";
    if (m_complianceJava.isNull()) return;
    try {
        // weak_from_this yields a usable pointer only if a shared_ptr owns this object, as
        // sharedInstance ensures.
        auto listener = std::make_shared<ComplianceClearListener>(weak_from_this());
        android::JavaBridge::CallMethod(m_complianceJava.Value(), "check", JavaType::Void,
                                        {android::Ref(listener)});
    } catch (const std::exception& e) {
        // A failed call is only logged: the defaults stay and no callback comes.
        LMDebuger::LogError(std::string("Compliance check failed: ") + e.what());
    }
}

void ComplianceSystem::showRealNameVerificationPanel() {
    const android::JavaRef activity = FrameWork::ActivityBridge::currentActivity();
    std::weak_ptr<ComplianceSystem> weak = weak_from_this();
    // The activity keeps what it was handed, so the runnable holds it weakly.
    std::weak_ptr<android::JavaObject> weakActivity = activity.object;
    auto runnable = android::MakeRunnable([weak, weakActivity] {
        auto self = weak.lock();
        const android::JavaRef activity{weakActivity.lock()};
        // Both may have gone by the time the UI thread gets here; the panel is then not opened.
        if (!self || !activity) return;
        const KivoObject& appearance = self->m_RealNamePanelAppearance;
        appearance.Call("setHeaderBackgroundColor", JavaType::Void, {std::string(HeaderBackgroundColor)});
        // The appearance has to be handed over before the panel is shown.
        self->m_complianceJava.Call("setAppearance", JavaType::Void, {appearance.Value()});
        auto listener = std::make_shared<KivoVerificationPanelListener>(weak);
        self->m_complianceJava.Call("showRealNameVerificationPanel", JavaType::Void,
                                    {android::JavaValue(activity), android::Ref(listener)});
    });
    try {
        android::JavaBridge::CallMethod(activity, "runOnUiThread", JavaType::Void, {android::Ref(runnable)});
    } catch (const std::exception& e) {
        LMDebuger::LogError(std::string("Failed to open the real-name verification panel: ") + e.what());
    }
}

bool ComplianceSystem::IsBetweenTime(const std::optional<std::string>& currentTimeStamp) {
    // The fields themselves are rewritten, so the scripts also read "23:59" afterwards.
    ReplaceMidnight(BeginTime);
    ReplaceMidnight(EndTime);
    const auto begin = TimeOfDay(BeginTime);
    const auto end = TimeOfDay(EndTime);
    int64_t seconds = 0;
    if (!begin || !end || !currentTimeStamp || !ParseWhole(*currentTimeStamp, seconds)) return false;
    // Tested before the addition, which would otherwise overflow.
    if (seconds > std::numeric_limits<int64_t>::max() - ChinaOffset) return false;
    // 46800 is 13:00 UTC; adding 28800 gives 75600, which is 21:00 at UTC+8.
    int64_t t = (seconds + ChinaOffset) % SecondsPerDay;
    // The remainder of a negative number is negative in C++: -30000 gives -1200, which becomes
    // 85200, or 23:40.
    if (t < 0) t += SecondsPerDay;
    // Otherwise the window runs over midnight: from 22:00 to 08:00, both 23:00 and 07:00 are
    // inside. Equal bounds leave out just that one second.
    if (*begin < *end) return *begin < t && t < *end;
    return t > *begin || t < *end;
}

void ComplianceSystem::SetComplianceCallBack(std::shared_ptr<FrameWork::BaseCommonCallFun> callback) {
    m_ComplianceCheckCallback = std::move(callback);
}

void ComplianceSystem::SetComplianceRealNamePanelCloseCallBack(
    std::shared_ptr<FrameWork::BaseCommonCallFun> callback) {
    m_RealNamePanelCloseCallback = std::move(callback);
}

void ComplianceSystem::ApplyAnswer(const std::vector<Write>& writes) {
    for (const auto& write : writes) write(*this);
    OnComplianceCallBack();
}

void ComplianceSystem::OnComplianceCallBack() {
    // The local copy keeps the callback alive should the script replace it during the call.
    if (auto callback = m_ComplianceCheckCallback) callback->Invoke({});
}

void ComplianceSystem::OnComplianceRealNamePanelCloseCallBack() {
    if (auto callback = m_RealNamePanelCloseCallback) callback->Invoke({});
}

std::string ComplianceSystem::ToString() const {
    return fmt::format(
        "ComplianceSystem DataOk:{0} RealName:{1} AntiAddiction:{2} IsGuest:{3} Adult:{4} During:{5} "
        "BeginTime:{6} EndTime:{7} IsHoliday:{8} realNameState:{9} realNameMode:{10} juvenilesLevel:{11}",
        DataOk, RealName, AntiAddiction, IsGuest, Adult, During, BeginTime.value_or("nil"),
        EndTime.value_or("nil"), IsHoliday, realNameState, realNameMode, juvenilesLevel);
}
