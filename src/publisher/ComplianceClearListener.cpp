/*
 * Turns the callbacks that a Java proxy receives from the kit into changes of the ComplianceSystem
 * state. Answer picks a branch by method name, and an AnswerReader pulls the values out of the
 * Java objects right there, queuing one write per value. The finished list is posted to the main
 * thread, where ApplyAnswer runs it if the system is still alive. Writes run in the order they
 * were queued, so a later write to a field wins: flags and resets must be queued before the values
 * that refine them. The panel listener posts a bare callback in the same way, without touching any
 * state.
 */
#include "publisher/ComplianceClearListener.h"

#include <string>
#include <vector>

#include <fmt/format.h>

#include "framework/LMDebuger.h"
#include "platform/lua/ValueArray.h"
#include "publisher/KivoException.h"
#include "publisher/KivoProxyArgs.h"
#include "publisher/KivoSDK.h"

using android::JavaType;
using android::JavaValue;
using FrameWork::LMDebuger;
using Write = ComplianceSystem::Write;
using Text = std::optional<std::string>;
namespace Args = KivoProxyArgs;

namespace {

// A null object answers null instead of being called, so getters can be chained: with a null
// status, Object(Object(status, "getRealNameVerificationResult"), "getState") is simply null and
// one check at the end is enough.
JavaValue Object(const JavaValue& of, const char* method) {
    if (android::IsNull(of)) return android::JavaRef{};
    return KivoCall::Method(of, method, JavaType::Object);
}

// A text answer; a null one reads as nil for the scripts.
Text TextOf(const JavaValue& of, const char* method, std::vector<JavaValue> args = {}) {
    // Unlike Object, this calls the method without checking the object, so callers test it for
    // null first. An answer that holds anything but a string becomes nullopt.
    auto value = KivoCall::Method(of, method, JavaType::String, std::move(args));
    if (auto* text = std::get_if<std::string>(&value)) return *text;
    return std::nullopt;
}

// Has the same precondition as TextOf: the object must not be null.
bool FlagOf(const JavaValue& of, const char* method) {
    return KivoCall::Flag(KivoCall::Method(of, method, JavaType::Bool));
}

// One answer's reading: the writes in the order the kit was read, plus the
// answer's own view of RealName, which the state step depends on.
class AnswerReader {
public:
    std::vector<Write> writes;
    // Follows the last SetRealName, so State can decide while the answer is being read, without
    // looking at the ComplianceSystem, whose fields belong to the main thread.
    bool realName = false;

    template <class M, class V>
    void Set(M ComplianceSystem::*member, V value) {
        // The value is converted to the member's own type here, at reading time. The lambda then
        // copies it rather than moving it out, because the list is shared as const and its
        // captured values cannot be changed.
        writes.push_back([member, value = M(std::move(value))](ComplianceSystem& s) { s.*member = value; });
    }
    void SetRealName(bool value) {
        realName = value;
        Set(&ComplianceSystem::RealName, value);
    }
    void Flags(bool realNameOn, bool antiAddiction, bool guest, bool adult) {
        // DataOk goes back to true as part of the answer itself; Check sets it to false when a new
        // request starts.
        Set(&ComplianceSystem::DataOk, true);
        SetRealName(realNameOn);
        Set(&ComplianceSystem::AntiAddiction, antiAddiction);
        Set(&ComplianceSystem::IsGuest, guest);
        Set(&ComplianceSystem::Adult, adult);
    }
    void ClearPurchaseRestriction() {
        // The restriction sits in a private atomic, so it cannot go through Set with a member
        // pointer and needs its setter.
        writes.push_back([](ComplianceSystem& s) { s.SetPurchaseRestriction(nullptr); });
    }
    // What every full answer starts from.
    void CommonReset() {
        // These writes stand for "no limits": an open window from 00:00 to 23:59, no purchase
        // restriction and a duration of 0. Whatever the restrictions contain is queued afterwards
        // and replaces them.
        Set(&ComplianceSystem::Violation, Text());
        Set(&ComplianceSystem::ViolationDuring, Text());
        ClearPurchaseRestriction();
        Set(&ComplianceSystem::BeginTime, Text("00:00"));
        Set(&ComplianceSystem::EndTime, Text("23:59"));
        Set(&ComplianceSystem::PurchaseTips, Text(""));
        Set(&ComplianceSystem::During, 0.0);
    }
    // The verification mode, when the status has one.
    void Mode(const JavaValue& status) {
        auto mode = Object(status, "getRealNameVerficationMode");
        // A missing mode queues nothing, so the field keeps its value, which Check set to 0.
        if (!android::IsNull(mode)) Set(&ComplianceSystem::realNameMode, KivoObject::ObjectToEnum(mode));
    }
    // The verification state, for a player whose verification is on.
    void State(const JavaValue& status) {
        // With verification off, realNameState is left as it was, -2 after a Check. SetRealName
        // must therefore have run before this.
        if (!realName) return;
        auto state = Object(Object(status, "getRealNameVerificationResult"), "getState");
        if (!android::IsNull(state)) Set(&ComplianceSystem::realNameState, KivoObject::ObjectToEnum(state));
    }
    void TimeRestriction(const JavaValue& restrictions) {
        auto time = Object(restrictions, "getTime");
        if (android::IsNull(time)) return;
        // Either bound may come back as nil; IsBetweenTime then answers false, as it cannot read
        // the window.
        Set(&ComplianceSystem::BeginTime, TextOf(time, "getStart"));
        Set(&ComplianceSystem::EndTime, TextOf(time, "getEnd"));
        auto text = Object(time, "getText");
        if (android::IsNull(text)) return;
        Set(&ComplianceSystem::restricted, TextOf(text, "restrcied"));
        Set(&ComplianceSystem::alert, TextOf(text, "alert"));
        Set(&ComplianceSystem::executed, TextOf(text, "executed"));
    }
    // The time window and the duration of the restrictions; answers the
    // duration's text object, null when there is none.
    JavaValue TimeAndDuration(const JavaValue& restrictions) {
        // The window is read before the duration is looked at, so it applies even when the
        // restrictions have no duration.
        TimeRestriction(restrictions);
        auto duration = Object(restrictions, "getDuration");
        if (android::IsNull(duration)) return android::JavaRef{};
        auto value = KivoCall::Method(duration, "getDuration", JavaType::Double);
        auto* d = std::get_if<double>(&value);
        Set(&ComplianceSystem::During, d ? *d : 0.0);
        return Object(duration, "getText");
    }
    // The purchase restriction and its tip.
    void Purchase(const JavaValue& restrictions) {
        auto purchase = Object(restrictions, "getPurchase");
        if (android::IsNull(purchase)) return;
        // One wrapper is built while reading and shared as const, since the stored restriction may
        // be read from any thread.
        auto restriction = std::make_shared<const KivoPurchaseRestriction>(purchase);
        writes.push_back([restriction](ComplianceSystem& s) { s.SetPurchaseRestriction(restriction); });
        // Without a text the tip keeps the empty string from the earlier reset.
        if (!restriction->getText().isNull())
            Set(&ComplianceSystem::PurchaseTips, TextOf(restriction->getText().Value(), "restrcied"));
    }
    // A minor's restrictions.
    void MinorRestrictions(const JavaValue& restrictions) {
        auto text = TimeAndDuration(restrictions);
        if (!android::IsNull(text)) {
            Set(&ComplianceSystem::stagedOf60Mintutes, TextOf(text, "stagedOf", {int32_t{60}}));
            Set(&ComplianceSystem::stagedOf120Mintutes, TextOf(text, "stagedOf", {int32_t{120}}));
            Set(&ComplianceSystem::alertOf179Minutes, TextOf(text, "alertOf", {int32_t{179}}));
            // The duration's "executed" and "restrcied" texts go to forceOffline and
            // overTimeCannotEnterGame; the time window's texts of the same names go to executed
            // and restricted in TimeRestriction. The two sources must not be mixed up.
            Set(&ComplianceSystem::forceOffline, TextOf(text, "executed"));
            Set(&ComplianceSystem::overTimeCannotEnterGame, TextOf(text, "restrcied"));
            Set(&ComplianceSystem::stagedOf30Mintutes, TextOf(text, "stagedOf", {int32_t{30}}));
            Set(&ComplianceSystem::alertOf89Minutes, TextOf(text, "alertOf", {int32_t{89}}));
            MarkTexts(text);
        }
        // Outside the text check, because a purchase limit can exist without any duration text.
        Purchase(restrictions);
    }
    // The per-mark texts follow the marks as they are when the answer is
    // applied: the scripts own those arrays, so they are read on the main
    // thread only.
    void MarkTexts(const JavaValue& text) {
        // The write holds on to the Java text object and calls it while being applied. That is
        // still before the check callback, so the scripts find the texts filled in.
        writes.push_back([text](ComplianceSystem& s) {
            auto fill = [&](const std::shared_ptr<luab::ValueArray>& marks,
                            const std::shared_ptr<luab::ValueArray>& texts, const char* method) {
                // The marks are absent until SetMintutes has been called.
                if (!marks) return;
                // Get and Set count from 1 here. With stage marks 30 and 60, i = 1 asks
                // stagedOf(30) and stores the text in slot 1, then i = 2 does the same for 60 in
                // slot 2.
                for (int i = 1; i <= marks->Length(); ++i) {
                    const luab::Value mark = marks->Get(i);
                    // Scripts can put anything into the array, so an entry that is not a number
                    // asks for 0 minutes.
                    const int32_t minutes = mark.IsNumber() ? static_cast<int32_t>(mark.AsInteger()) : 0;
                    Text value = TextOf(text, method, {minutes});
                    // The text array may be missing or shorter than the marks if the scripts
                    // replaced it; texts that have no slot are dropped.
                    if (texts && i <= texts->Length())
                        texts->Set(i, value ? luab::Value(*value) : luab::Value());
                }
            };
            fill(s.stageMintutes, s.stageOfMintuteArray, "stagedOf");
            fill(s.alertMintutes, s.alertOfMintuteArray, "alertOf");
        });
    }
    // The restrictions of a guest or of an error answer.
    void GuestRestrictions(const JavaValue& restrictions) {
        if (android::IsNull(restrictions)) return;
        Set(&ComplianceSystem::advanceNotice, TextOf(restrictions, "advanceNotice"));
        auto text = TimeAndDuration(restrictions);
        if (!android::IsNull(text)) {
            Set(&ComplianceSystem::alertOf59Minutes, TextOf(text, "alertOf", {int32_t{59}}));
            Set(&ComplianceSystem::forceOffline, TextOf(text, "executed"));
            Set(&ComplianceSystem::overTimeCannotEnterGame, TextOf(text, "restrcied"));
            Set(&ComplianceSystem::stagedOf30Mintutes, TextOf(text, "stagedOf", {int32_t{30}}));
        }
        Purchase(restrictions);
    }
    void Guest(const JavaValue& status, const JavaValue& restrictions) {
        const bool hasStatus = !android::IsNull(status);
        // The null test must come first, as FlagOf would call the object. A null status gives
        // RealName false and IsGuest true, so CheckNeedRealName answers false. Mode and State
        // accept a null status by themselves.
        Flags(hasStatus && FlagOf(status, "isRealNameVerficationEnable"),
              hasStatus && FlagOf(status, "isGuestRestrictEnable"), true, false);
        CommonReset();
        Mode(status);
        State(status);
        GuestRestrictions(restrictions);
    }
    void Minor(const JavaValue& status, const JavaValue& restrictions) {
        // Neither guest nor adult is what marks a minor. RealName true and AntiAddiction false are
        // only starting values: the status, when there is one, replaces the first and may raise
        // the second.
        Flags(true, false, false, false);
        CommonReset();
        if (!android::IsNull(status)) {
            Mode(status);
            // Has to come before State, which reads nothing when this flag is off.
            SetRealName(FlagOf(status, "isRealNameVerficationEnable"));
            auto result = Object(status, "getRealNameVerificationResult");
            if (!android::IsNull(result)) {
                Set(&ComplianceSystem::IsHoliday, FlagOf(result, "isHoliday"));
                Set(&ComplianceSystem::pi, TextOf(result, "getPi"));
                Set(&ComplianceSystem::juvenilesLevel, static_cast<int32_t>(KivoCall::Number(KivoCall::Method(
                                                           result, "getJuvenilesLevel", JavaType::Int))));
            }
            State(status);
            // With this switch off, the window, duration and purchase limits are ignored even if
            // the kit sent them, and the values from CommonReset stay.
            if (FlagOf(status, "isMinorsRestrictEnable")) {
                Set(&ComplianceSystem::AntiAddiction, true);
                if (!android::IsNull(restrictions)) MinorRestrictions(restrictions);
            }
        }
        // The notice is independent of the status and of the switch above, so it is taken whenever
        // restrictions were sent.
        if (!android::IsNull(restrictions))
            Set(&ComplianceSystem::advanceNotice, TextOf(restrictions, "advanceNotice"));
    }
};

}  // namespace

// The base is initialised before m_system, so the handler may run only after construction. The
// weak pointer keeps a listener held by the kit from prolonging the system's life.
ComplianceClearListener::ComplianceClearListener(std::weak_ptr<ComplianceSystem> system)
    : android::JavaProxy(ComplianceSystem::ClearListenerInterface,
                         [this](const android::ProxyCall& call) { return Answer(call); }),
      m_system(std::move(system)) {}

std::optional<JavaValue> ComplianceClearListener::Answer(const android::ProxyCall& call) {
    const std::string& m = call.method;
    // Handled, but nothing is posted and the scripts get no callback. An empty value means
    // "handled", while nullopt at the end of the chain means the name is unknown.
    if (m == "didFailback") return JavaValue{};
    const JavaValue first = Args::Arg(call, 0);
    AnswerReader r;
    if (m == "onAdult") {
        r.Flags(true, true, false, true);
        r.CommonReset();
        r.Mode(first);
        r.State(first);
        auto result = Object(first, "getRealNameVerificationResult");
        if (!android::IsNull(result)) r.Set(&ComplianceSystem::pi, TextOf(result, "getPi"));
    } else if (m == "onMinor") {
        r.Minor(first, Args::Arg(call, 1));
    } else if (m == "onGuest") {
        r.Guest(first, Args::Arg(call, 1));
    } else if (m == "onError") {
        // The exception takes the first argument, which moves status and restrictions to positions
        // 1 and 2. A failed check is still a complete answer: it is read like a guest's and the
        // callback fires.
        KivoException exception(first);
        if (!exception.isNull()) {
            const KivoException underlying = exception.getUnderlyingException();
            const std::string base = underlying.isNull()
                                         ? std::string()
                                         : KivoCall::Text(KivoCall::Method(
                                               underlying.Value(), "getBaseErrorCode", JavaType::String));
            LMDebuger::LogErrorFormat("Comliance Error:{0} basecode:{1}", exception.getCode().value_or(""),
                                      base);
        }
        r.Guest(Args::Arg(call, 1), Args::Arg(call, 2));
        // Check does not reset this field, so -99 stays until a minor's answer writes another
        // level.
        r.Set(&ComplianceSystem::juvenilesLevel, int32_t{-99});
    } else if (m == "onPostponing") {
        // Only the flags are written; the window, duration and tips keep the defaults that Check
        // set.
        r.Flags(false, false, false, true);
    } else if (m == "onVerifying") {
        const JavaValue restrictions = Args::Arg(call, 1);
        const bool restricted = !android::IsNull(restrictions);
        // The presence of restrictions decides the role: with them the player counts as a guest,
        // without them as an adult. No window is read here, so BeginTime and EndTime are left
        // alone.
        r.Flags(true, true, restricted, !restricted);
        if (restricted) {
            r.Set(&ComplianceSystem::Violation, Text());
            r.Set(&ComplianceSystem::ViolationDuring, Text());
            r.ClearPurchaseRestriction();
            r.Purchase(restrictions);
        }
        r.Mode(first);
        r.State(first);
    } else {
        return std::nullopt;
    }
    // Sharing the list lets the posted task be copied without copying every write.
    auto writes = std::make_shared<const std::vector<Write>>(std::move(r.writes));
    KivoSDK::RunInMainThread([system = m_system, writes] {
        if (auto s = system.lock()) s->ApplyAnswer(*writes);
    });
    return JavaValue{};
}

KivoVerificationPanelListener::KivoVerificationPanelListener(std::weak_ptr<ComplianceSystem> system)
    : android::JavaProxy(ComplianceSystem::PanelListenerInterface,
                         [this](const android::ProxyCall& call) { return Answer(call); }),
      m_system(std::move(system)) {}

std::optional<JavaValue> KivoVerificationPanelListener::Answer(const android::ProxyCall& call) {
    if (call.method == "onClose") {
        // The system is locked only when the task runs, so a close that arrives after its end does
        // nothing.
        KivoSDK::RunInMainThread([system = m_system] {
            if (auto s = system.lock()) s->OnComplianceRealNamePanelCloseCallBack();
        });
        return JavaValue{};
    }
    if (call.method == "onError") {
        LMDebuger::LogErrorFormat("Real-name verification panel failed:{0}",
                                  KivoException(Args::Arg(call, 0)).getReadableUniqueCode());
        return JavaValue{};
    }
    return std::nullopt;
}
