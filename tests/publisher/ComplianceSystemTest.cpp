// The compliance state: what a check resets, how each kit answer fills the
// state and reaches the callback on the main thread, the play window and
// the verification panel.
#include <optional>
#include <string>
#include <vector>

#include "ComplianceFixture.h"
#include "platform/android/JavaException.h"
#include "platform/lua/ValueArray.h"

namespace publishertest {
namespace {

using android::JavaValue;
using kits::Answer;
using kits::KitFake;
using Text = std::optional<std::string>;

constexpr const char* ExceptionClass = "com.qsk.sdk.QSKException";
// This is what getPi returns in FullStatus. The spelling is unusual enough not to turn up by
// chance in a log line or a text form, so a plain text search can show whether the token leaked
// into either.
constexpr const char* Secret = "PI-SECRET-7731";

// The helpers describe a kit object as a class name plus a table of method names and their
// answers. Those names are plain strings, so spellings such as getRealNameVerficationMode and
// restrcied are matched only at run time. Tidying one here would still compile but leave the
// object without the method that is asked for.
class ComplianceSystemTest : public ComplianceFixture {
protected:
    // A status of a verified player with every restriction switched on.
    JavaValue FullStatus(bool minors = true) {
        // The tests expect the state VERIFIED as 2 in realNameState and the mode FORCED, set
        // below, as 2 in realNameMode. The holiday flag and the level 3 differ from the false and
        // 0 seen where an answer does not copy them, so a missing copy shows.
        auto result = Kit("com.qsk.sdk.compliance.QSKRealNameVerificationResult",
                          {{"getState", Is(Enum("com.qsk.sdk.compliance.QSKRealNameState", "VERIFIED"))},
                           {"getPi", Is(Str(Secret))},
                           {"isHoliday", Is(true)},
                           {"getJuvenilesLevel", Is(int32_t{3})}});
        // The minors parameter reaches isMinorsRestrictEnable alone. Passing false leaves the
        // other two switches on, so a changed result can be put down to that one flag.
        return Kit(StatusClass, {{"getRealNameVerficationMode",
                                  Is(Enum("com.qsk.sdk.compliance.QSKRealNameVerificationMode", "FORCED"))},
                                 {"getRealNameVerificationResult", Is(result)},
                                 {"isRealNameVerficationEnable", Is(true)},
                                 {"isGuestRestrictEnable", Is(true)},
                                 {"isMinorsRestrictEnable", Is(minors)}});
    }
    // Texts name their marks: "staged 15", "alert 59".
    JavaValue DurationText() {
        // The answer is built from the argument the caller sends, so the text proves which mark
        // was asked for: stagedOf with 15 gives "staged 15". The inner lambda keeps just the
        // pointer, which works because the labels passed in are string literals and live as long
        // as the program.
        auto minutes = [](const char* what) {
            return [what](const std::vector<JavaValue>& a) {
                return JavaValue(std::string(what) + " " + std::to_string(android::IntArg(a, 0, what)));
            };
        };
        // The object is kept in a member so that a test can find its calls in the journal by
        // object id. A later call replaces it, so the member refers to the restrictions built
        // last.
        durationText =
            Kit("com.qsk.sdk.compliance.QSKDurationRestrictionText", {{"stagedOf", minutes("staged")},
                                                                      {"alertOf", minutes("alert")},
                                                                      {"executed", Is(Str("exec"))},
                                                                      {"restrcied", Is(Str("over"))}});
        return durationText;
    }
    JavaValue Restrictions() {
        auto timeText =
            Kit("com.qsk.sdk.compliance.QSKTimeRestrictionText", {{"restrcied", Is(Str("t-restricted"))},
                                                                  {"alert", Is(Str("t-alert"))},
                                                                  {"executed", Is(Str("t-executed"))}});
        // The window 21:00 to 22:00 differs at both ends from the reset window 00:00 to 23:59, and
        // the duration of 90.0 below differs from the reset value 1.0. Each value seen in the
        // state therefore tells whether it came from the kit or from the reset.
        auto time =
            Kit("com.qsk.sdk.compliance.QSKTimeRestriction",
                {{"getStart", Is(Str("21:00"))}, {"getEnd", Is(Str("22:00"))}, {"getText", Is(timeText)}});
        auto duration = Kit("com.qsk.sdk.compliance.QSKDurationRestriction",
                            {{"getDuration", Is(90.0)}, {"getText", Is(DurationText())}});
        auto purchaseText =
            Kit("com.qsk.sdk.compliance.QSKPurchaseRestrictionText", {{"restrcied", Is(Str("no buy"))}});
        purchase = Kit("com.qsk.sdk.compliance.QSKPurchaseRestriction", {{"getText", Is(purchaseText)}});
        return Kit(RestrictionsClass, {{"advanceNotice", Is(Str("notice"))},
                                       {"getTime", Is(time)},
                                       {"getDuration", Is(duration)},
                                       {"getPurchase", Is(purchase)}});
    }
    // The first and last fields come back in the log line that the onError cases look for: E1 as
    // the error and B7 as the base code.
    static JavaValue Error() { return kits::MakeException({"E1", "R-1", std::string("U"), "B7"}); }

    JavaValue durationText;
    JavaValue purchase;
};

TEST_F(ComplianceSystemTest, CheckResetsTheStateThenAsksTheKit) {
    // The kit returns from check without calling the listener, so whatever the state holds
    // afterwards was written by Check itself and not by an answer.
    KitFake::Script(ComplianceClass, "check", Answer::Value(JavaValue{}));
    auto& c = *compliance;
    // Each member the reset covers first gets a value different from its reset value. If Check
    // skipped one, the old value would survive and its expectation would fail.
    c.DataOk = true;
    c.RealName = c.AntiAddiction = c.IsGuest = false;
    c.Adult = c.IsHoliday = true;
    c.During = 5;
    c.Violation = c.ViolationDuring = "v";
    c.BeginTime = c.EndTime = "01:00";
    c.realNameState = c.realNameMode = 4;
    c.pi = "p";
    c.PurchaseTips = "tips";
    // These two texts and juvenilesLevel below are not part of the reset. They carry over from one
    // check to the next until an answer writes them, which matters to whoever reuses a
    // ComplianceSystem.
    c.advanceNotice = "kept";
    c.UsedQuotePurchaseTips = "kept too";
    c.juvenilesLevel = 7;
    c.Check();

    EXPECT_FALSE(c.DataOk);
    // Until an answer arrives the state is the restrictive one: a guest who is not an adult, with
    // real name and anti-addiction on. Scripts reading it early must look at DataOk, which is
    // false.
    EXPECT_TRUE(c.RealName && c.AntiAddiction && c.IsGuest);
    EXPECT_FALSE(c.Adult || c.IsHoliday);
    EXPECT_EQ(c.During, 1.0);
    // The violation texts reset to no value, whereas pi and PurchaseTips reset to an empty text.
    // The two are different for an optional, so exchanging them would fail here.
    EXPECT_EQ(c.Violation, std::nullopt);
    EXPECT_EQ(c.ViolationDuring, std::nullopt);
    EXPECT_EQ(c.BeginTime, Text("00:00"));
    EXPECT_EQ(c.EndTime, Text("23:59"));
    EXPECT_EQ(c.realNameState, -2);
    EXPECT_EQ(c.realNameMode, 0);
    EXPECT_EQ(c.pi, Text(""));
    EXPECT_EQ(c.PurchaseTips, Text(""));
    EXPECT_EQ(c.advanceNotice, Text("kept"));
    EXPECT_EQ(c.UsedQuotePurchaseTips, Text("kept too"));
    EXPECT_EQ(c.juvenilesLevel, 7);

    auto check = Only(ComplianceClass, "check");
    ASSERT_EQ(check.args.size(), 1u);
    auto listener = ProxyIn(check.args[0]);
    ASSERT_TRUE(listener);
    EXPECT_EQ(listener->InterfaceName(), ComplianceSystem::ClearListenerInterface);
}

TEST_F(ComplianceSystemTest, ACheckTheKitRefusesOrCannotTakeNeverCallsBack) {
    KitFake::Script(ComplianceClass, "check", Answer::Throw("java.lang.IllegalStateException", "busy"));
    // The exception from the kit has to end inside Check. It leaves its message in the log, and
    // the callback stays silent even though frames have run.
    EXPECT_NO_THROW(CheckAndDeliver(2));
    EXPECT_TRUE(logs.Contains("busy"));
    EXPECT_TRUE(calls.empty());

    // Without a prepared compliance object the check only resets.
    KitFake::Script(KivoSDK::CoreClassName, "getPreparedCompliance", Answer::Value(android::JavaRef{}));
    // The null answer for getPreparedCompliance is scripted before this object is built, so its
    // construction and its later calls both run without a compliance object.
    auto without = std::make_shared<ComplianceSystem>();
    without->DataOk = true;
    // Clearing the journal here makes the two empty lists below speak only of Check and
    // SetConfigName, not of calls recorded earlier in the test.
    android::JavaJournal::Clear();
    without->Check();
    without->SetConfigName("cfg");
    // The threads are drained and frames are run before absence is asserted, so a call that was
    // merely late would still be caught.
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    driver->PumpFrames(2);
    EXPECT_FALSE(without->DataOk);
    EXPECT_TRUE(Calls(ComplianceClass, "check").empty());
    EXPECT_TRUE(Calls(ComplianceClass, "setConfigName").empty());
}

struct AnswerCase {
    const char* name;
    std::string method;
    int args;  // 1 status; 2 status, restrictions; 3 error, status, restrictions; 0: error and nothing else
    // With two arguments and false here, a null reference still goes in the restrictions position.
    // That differs from one argument, where the position does not exist.
    bool restrictions;
    bool realName, antiAddiction, guest, adult;
    double during;
    Text beginTime, purchaseTips, advanceNotice, forceOffline;
    int32_t juvenilesLevel, realNameMode, realNameState;
    Text pi;
};

TEST_F(ComplianceSystemTest, EachAnswerFillsTheStateThenCallsBackOnTheMainThread) {
    const Text none;
    // Several rows show what an answer leaves out. Postponing receives a full status but keeps
    // mode 0, state -2 and an empty pi. Guest takes state 2 but neither pi nor level 3. Verifying
    // takes "no buy" from the restrictions, yet During stays 1.0 and the window stays 00:00. An
    // error looks like a guest, with the level set to -99.
    const std::vector<AnswerCase> cases = {
        {"postponing", "onPostponing", 1, false, false, false, false, true, 1.0, "00:00", "", "", "", 0, 0,
         -2, ""},
        {"adult", "onAdult", 1, false, true, true, false, true, 0.0, "00:00", "", "", "", 0, 2, 2, Secret},
        {"guest", "onGuest", 2, true, true, true, true, false, 90.0, "21:00", "no buy", "notice", "exec", 0,
         2, 2, ""},
        {"guest, bare", "onGuest", 2, false, true, true, true, false, 0.0, "00:00", "", "", "", 0, 2, 2, ""},
        {"error", "onError", 3, true, true, true, true, false, 90.0, "21:00", "no buy", "notice", "exec", -99,
         2, 2, ""},
        {"error alone", "onError", 0, false, false, false, true, false, 0.0, "00:00", "", "", "", -99, 0, -2,
         ""},
        {"verifying", "onVerifying", 2, true, true, true, true, false, 1.0, "00:00", "no buy", "", "", 0, 2,
         2, ""},
        {"verifying, unrestricted", "onVerifying", 2, false, true, true, false, true, 1.0, "00:00", "", "",
         "", 0, 2, 2, ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // A new object per case is needed because a check does not reset advanceNotice or
        // juvenilesLevel. With a shared one, the "notice" of the guest row would still be there in
        // the bare guest row, which expects an empty text.
        compliance = std::make_shared<ComplianceSystem>();
        compliance->SetComplianceCallBack(
            std::make_shared<FrameWork::CommonCShaperCallFun>([this](const std::any& value) {
                // The callback brings no data with it. It only signals that the members may now be
                // read.
                EXPECT_FALSE(value.has_value());
                calls.push_back(std::this_thread::get_id());
            }));
        calls.clear();
        std::vector<JavaValue> args;
        std::vector<std::string> types;
        const JavaValue restrictions = k.restrictions ? Restrictions() : JavaValue(android::JavaRef{});
        // The two vectors run in parallel, in the order error, status, restrictions. Code 3 yields
        // all of them, code 2 the last two and code 1 the status alone. Code 0 yields the error
        // followed by two nulls.
        if (k.args == 0 || k.args == 3) {
            args.push_back(Error());
            types.push_back(ExceptionClass);
        }
        if (k.args != 0) {
            args.push_back(FullStatus());
            types.push_back(StatusClass);
        } else {
            // A null still needs its place and its class name, so that the lone error arrives with
            // the same three parameters as the full one.
            args.push_back(android::JavaRef{});
            types.push_back(StatusClass);
        }
        if (k.args >= 2 || k.args == 0) {
            args.push_back(restrictions);
            types.push_back(RestrictionsClass);
        }
        AnswerCheck(k.method, args, types);
        compliance->Check();
        // Once the threads are idle the kit has given its answer, but no frame has run. Both
        // expectations below must hold at this point: the answer waits as a whole, so neither the
        // state nor the callback may be ahead of the other.
        ASSERT_TRUE(android::JavaThreads::WaitIdle());
        EXPECT_TRUE(calls.empty()) << "called before the queue ran";
        EXPECT_FALSE(compliance->DataOk) << "applied before the queue ran";
        driver->PumpFrames(1);

        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], std::this_thread::get_id());
        const auto& c = *compliance;
        EXPECT_TRUE(c.DataOk);
        EXPECT_EQ(c.RealName, k.realName);
        EXPECT_EQ(c.AntiAddiction, k.antiAddiction);
        EXPECT_EQ(c.IsGuest, k.guest);
        EXPECT_EQ(c.Adult, k.adult);
        EXPECT_EQ(c.During, k.during);
        EXPECT_EQ(c.BeginTime, k.beginTime);
        // Both ends of the window come from the same time restriction, so the end follows from the
        // begin: 21:00 goes with 22:00, and the reset 00:00 goes with 23:59.
        EXPECT_EQ(c.EndTime, k.beginTime == Text("21:00") ? Text("22:00") : Text("23:59"));
        EXPECT_EQ(c.PurchaseTips, k.purchaseTips);
        EXPECT_EQ(c.advanceNotice, k.advanceNotice);
        EXPECT_EQ(c.forceOffline, k.forceOffline);
        EXPECT_EQ(c.juvenilesLevel, k.juvenilesLevel);
        EXPECT_EQ(c.realNameMode, k.realNameMode);
        EXPECT_EQ(c.realNameState, k.realNameState);
        EXPECT_EQ(c.pi, k.pi);
        EXPECT_EQ(c.Violation, none);
        // The restriction object and the tips must appear together. That is so in the guest, error
        // and verifying rows that carry restrictions, and in no other.
        EXPECT_EQ(c.PurchaseRestriction() != nullptr, k.purchaseTips == Text("no buy"));
        if (k.method == "onError") {
            EXPECT_TRUE(logs.Contains("Comliance Error:E1 basecode:B7"));
        }
        // A guest answer asks for the marks 59 and 30. The 179 mark belongs to the minor's answer,
        // so its member must still be empty.
        if (k.method == "onGuest" && k.restrictions) {
            EXPECT_EQ(c.alertOf59Minutes, Text("alert 59"));
            EXPECT_EQ(c.stagedOf30Mintutes, Text("staged 30"));
            EXPECT_EQ(c.overTimeCannotEnterGame, Text("over"));
            EXPECT_EQ(c.restricted, Text("t-restricted"));
            EXPECT_EQ(c.alertOf179Minutes, Text("")) << "a minors text";
        }
    }
}

TEST_F(ComplianceSystemTest, AMinorAnswerFillsTheDurationTextsThenTheMarkTextsInOrder) {
    // The marks are given before the check because the answer is what turns them into texts: 15
    // and 45 through stagedOf, 100 through alertOf.
    compliance->SetMintutes({luab::Value(15), luab::Value(45)}, {luab::Value(100)});
    AnswerCheck("onMinor", {FullStatus(), Restrictions()}, {StatusClass, RestrictionsClass});
    CheckAndDeliver();

    ASSERT_EQ(calls.size(), 1u);
    const auto& c = *compliance;
    EXPECT_TRUE(c.DataOk && c.RealName && c.AntiAddiction && c.IsHoliday);
    EXPECT_FALSE(c.IsGuest || c.Adult);
    EXPECT_EQ(c.pi, Text(Secret));
    // In contrast to the guest and adult answers, a minor's answer copies the juveniles level,
    // here the 3 from FullStatus. The holiday flag above comes from the same result object.
    EXPECT_EQ(c.juvenilesLevel, 3);
    EXPECT_EQ(c.realNameState, 2);
    EXPECT_EQ(c.realNameMode, 2);
    EXPECT_EQ(c.During, 90.0);
    EXPECT_EQ(c.BeginTime, Text("21:00"));
    EXPECT_EQ(c.EndTime, Text("22:00"));
    EXPECT_EQ(c.alert, Text("t-alert"));
    EXPECT_EQ(c.executed, Text("t-executed"));
    EXPECT_EQ(c.stagedOf60Mintutes, Text("staged 60"));
    EXPECT_EQ(c.stagedOf120Mintutes, Text("staged 120"));
    EXPECT_EQ(c.alertOf179Minutes, Text("alert 179"));
    EXPECT_EQ(c.stagedOf30Mintutes, Text("staged 30"));
    EXPECT_EQ(c.alertOf89Minutes, Text("alert 89"));
    EXPECT_EQ(c.forceOffline, Text("exec"));
    EXPECT_EQ(c.overTimeCannotEnterGame, Text("over"));
    EXPECT_EQ(c.advanceNotice, Text("notice"));
    EXPECT_EQ(c.PurchaseTips, Text("no buy"));
    EXPECT_EQ(c.alertOf59Minutes, Text("")) << "a guest text";
    ASSERT_TRUE(c.stageOfMintuteArray && c.alertOfMintuteArray);
    // The arrays count from 1, so index 1 holds the text of the first mark, 15. The assertion
    // above stops the test before an absent array would be dereferenced.
    EXPECT_EQ(c.stageOfMintuteArray->Get(1).AsString(), "staged 15");
    EXPECT_EQ(c.stageOfMintuteArray->Get(2).AsString(), "staged 45");
    EXPECT_EQ(c.alertOfMintuteArray->Get(1).AsString(), "alert 100");

    // The journal is filtered by object id and not by method name, because the time text also has
    // methods called executed and restrcied, and their calls would mix with these.
    std::vector<std::string> asked;
    for (const auto& e : android::JavaJournal::Entries())
        if (e.objectId == android::ObjectOf(durationText)->Id())
            asked.push_back(e.method +
                            (e.args.empty() ? "" : " " + std::to_string(std::get<int32_t>(e.args[0]))));
    // The fixed marks come first, with the 30 and 89 marks after the two plain texts. The marks
    // from SetMintutes follow, stages before alerts, each group in the order given.
    EXPECT_EQ(asked, (std::vector<std::string>{"stagedOf 60", "stagedOf 120", "alertOf 179", "executed",
                                               "restrcied", "stagedOf 30", "alertOf 89", "stagedOf 15",
                                               "stagedOf 45", "alertOf 100"}));
}

TEST_F(ComplianceSystemTest, AnAnswerWithPiecesMissingLeavesTheirMembersAtTheReset) {
    // No SetMintutes yet: the mark arrays stay absent.
    AnswerCheck("onMinor", {FullStatus(), Restrictions()}, {StatusClass, RestrictionsClass});
    CheckAndDeliver();
    EXPECT_FALSE(compliance->stageOfMintuteArray || compliance->alertOfMintuteArray);
    EXPECT_EQ(compliance->stagedOf60Mintutes, Text("staged 60"));

    // Minors restrictions off: only the advance notice comes from the restrictions.
    auto fresh = std::make_shared<ComplianceSystem>();
    // The member is replaced as well as the local, so that the answer goes to the new object.
    // Without a new one, texts from the first answer, such as advanceNotice, could pass for
    // results of the second.
    compliance = fresh;
    AnswerCheck("onMinor", {FullStatus(false), Restrictions()}, {StatusClass, RestrictionsClass});
    CheckAndDeliver();
    EXPECT_TRUE(fresh->DataOk && fresh->RealName);
    EXPECT_FALSE(fresh->AntiAddiction);
    // This is 0.0 and not the 1.0 that a check sets, so the answer writes During even when no
    // duration restriction is applied.
    EXPECT_EQ(fresh->During, 0.0);
    EXPECT_EQ(fresh->BeginTime, Text("00:00"));
    EXPECT_EQ(fresh->PurchaseTips, Text(""));
    EXPECT_EQ(fresh->advanceNotice, Text("notice"));

    // No status and no restrictions at all.
    fresh = std::make_shared<ComplianceSystem>();
    compliance = fresh;
    AnswerCheck("onMinor", {android::JavaRef{}, android::JavaRef{}}, {StatusClass, RestrictionsClass});
    CheckAndDeliver();
    // A null status does not cancel the answer. DataOk and RealName become true and the guest flag
    // from the reset is taken back, while realNameState stays at -2.
    EXPECT_TRUE(fresh->DataOk && fresh->RealName);
    EXPECT_FALSE(fresh->AntiAddiction || fresh->IsGuest || fresh->Adult);
    EXPECT_EQ(fresh->realNameState, -2);
    EXPECT_EQ(fresh->pi, Text(""));
}

TEST_F(ComplianceSystemTest, ASecondAnswerOverwritesAndCallsAgainAndWithoutCallbackOnlyUpdates) {
    auto status = FullStatus();
    KitFake::Script(ComplianceClass, "check",
                    Answer::Call("onAdult", {status}, {StatusClass})
                        .Then("onPostponing", {status}, {StatusClass})
                        .On(kits::Where::Kit));
    // One check yields two listener calls, but a single frame applies just one of them. The adult
    // state can therefore be seen before the postponing answer replaces it in the next frame.
    CheckAndDeliver();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(compliance->RealName);
    driver->PumpFrames(1);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FALSE(compliance->RealName);
    EXPECT_TRUE(compliance->Adult);

    // Removing the callback must not stop the state from being filled. DataOk is the telling
    // member below, since the new check had set it to false, and the count staying at 2 shows that
    // the old callback is gone.
    compliance->SetComplianceCallBack(nullptr);
    AnswerCheck("onGuest", {status, android::JavaRef{}}, {StatusClass, RestrictionsClass});
    CheckAndDeliver();
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_TRUE(compliance->DataOk);
    EXPECT_TRUE(compliance->IsGuest);
}

TEST_F(ComplianceSystemTest, TheScriptsSeeAllOfAnAnswerOrNoneOfIt) {
    // Two answers that differ in every flag, many times over, from kit
    // threads while the main thread reads between frames.
    auto status = FullStatus();
    constexpr int Rounds = 40;
    KitFake::Script(ComplianceClass, "check",
                    Answer::Call("onAdult", {status}, {StatusClass})
                        .Then("onPostponing", {status}, {StatusClass})
                        .On(kits::Where::Kit)
                        .Times(Rounds));
    int torn = 0;
    // Tells whether the members together match one whole state: the reset, the adult answer or the
    // postponing one. RealName true with AntiAddiction false fits none of them, for example, and
    // counts as torn.
    auto consistent = [&] {
        const auto& c = *compliance;
        if (!c.DataOk) return c.RealName && c.AntiAddiction && c.IsGuest && !c.Adult;
        // The adult answer also sets the mode, which the postponing one keeps.
        const bool adult = c.RealName && c.AntiAddiction && c.During == 0.0 && c.pi == Text(Secret);
        const bool postponing = !c.RealName && !c.AntiAddiction;
        return !c.IsGuest && c.Adult && c.realNameMode == 2 && (adult || postponing);
    };
    // The state is also judged from inside the callback, the moment at which scripts would
    // normally read it.
    onCall = [&] { torn += consistent() ? 0 : 1; };
    // Check is called without waiting for the kit, so its threads can still be queueing answers
    // while the loop below reads the state and runs frames.
    compliance->Check();
    // Forty rounds of two answers make 80, and one is delivered per frame. The limit of 100 frames
    // leaves 20 for frames that find the queue empty, and it ends the loop if answers stop coming.
    for (int frame = 0; frame < 2 * Rounds + 20 && calls.size() < 2u * Rounds; ++frame) {
        torn += consistent() ? 0 : 1;
        driver->PumpFrames(1);
        // An empty queue means the kit has fallen behind. The short wait keeps the spare frames
        // from being used up before it catches up.
        if (KivoSDK::QueuedCount() == 0) android::JavaThreads::WaitIdle(std::chrono::milliseconds(50));
    }
    // The loop may end with answers still on their way, so the threads are drained first and the
    // queue after them. Only then is the total of 80 final.
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    while (KivoSDK::QueuedCount() > 0) driver->PumpFrames(1);
    EXPECT_EQ(calls.size(), 2u * Rounds);
    EXPECT_EQ(torn, 0);
    // The function refers to torn and consistent, which are locals of this test, so it is dropped
    // before they go out of scope.
    onCall = nullptr;
    for (auto id : calls) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(ComplianceSystemTest, IsBetweenTimeAtChinaTime) {
    struct Case {
        const char* begin;
        const char* end;
        Text stamp;
        bool inside;
    };
    // Stamps are epoch seconds as text, read at UTC+8. 1704123000 leaves 55800 seconds into its
    // UTC day, which is 15:30 and so 23:30 in China. Both ends are exclusive, and a begin later
    // than the end wraps past midnight. Text that is not wholly a number, or too large for 64
    // bits, is never inside. The last two rows use 13:00, so it is the malformed window that makes
    // them false.
    const std::vector<Case> cases = {
        {"22:00", "08:00", "1704123000", true},   // 23:30
        {"22:00", "08:00", "1704081600", false},  // 12:00
        {"22:00", "08:00", "1704117600", false},  // 22:00 exactly
        {"22:00", "08:00", "1704139200", true},   // 04:00, past midnight
        {"09:00", "17:00", "1704070800", false},  // 09:00
        {"09:00", "17:00", "1704099600", false},  // 17:00
        {"09:00", "17:00", "1704085200", true},   // 13:00
        {"09:00", "17:00", "abc", false},
        {"09:00", "17:00", "123x", false},
        {"09:00", "17:00", "", false},
        {"09:00", "17:00", std::nullopt, false},
        {"9:00", "17:00", "99999999999999999999", false},
        {"nine", "17:00", "1704085200", false},
        {"09:00", "25:00", "1704085200", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.begin) + "-" + k.end + " " + k.stamp.value_or("nil"));
        compliance->BeginTime = k.begin;
        compliance->EndTime = k.end;
        EXPECT_EQ(compliance->IsBetweenTime(k.stamp), k.inside);
    }
    compliance->BeginTime = "12:00";
    // An end of "24:00" is rewritten to "23:59" by the call itself, and the member keeps the new
    // text afterwards.
    compliance->EndTime = "24:00";
    EXPECT_FALSE(compliance->IsBetweenTime("1704124740"));  // 23:59 itself is not inside
    EXPECT_EQ(compliance->EndTime, Text("23:59"));
    EXPECT_TRUE(compliance->IsBetweenTime("1704123000"));
    // The same stamp was inside a line earlier, so the missing end alone turns the result to
    // false.
    compliance->EndTime = std::nullopt;
    EXPECT_FALSE(compliance->IsBetweenTime("1704123000"));
}

TEST_F(ComplianceSystemTest, ThePanelOpensOnTheUiThreadAndItsCloseReachesTheMainThread) {
    int closed = 0;
    compliance->SetComplianceRealNamePanelCloseCallBack(
        std::make_shared<FrameWork::CommonCShaperCallFun>([&](const std::any&) { ++closed; }));
    // Read before the panel is requested, which shows that the appearance object exists by then.
    // Its id is compared below to make sure that this very object is coloured and handed to the
    // kit.
    auto appearance = Only(ComplianceSystem::AppearanceClassName, "<init>");
    compliance->showRealNameVerificationPanel();
    ASSERT_TRUE(android::JavaThreads::WaitIdle());

    auto color = Only(ComplianceSystem::AppearanceClassName, "setHeaderBackgroundColor");
    EXPECT_EQ(color.objectId, appearance.objectId);
    EXPECT_EQ(color.args, std::vector<JavaValue>{Str("#CC5368")});
    EXPECT_EQ(color.threadLabel, "ui");
    auto given = Only(ComplianceClass, "setAppearance");
    ASSERT_EQ(given.args.size(), 1u);
    EXPECT_EQ(android::ObjectOf(given.args[0])->Id(), appearance.objectId);
    auto shown = Only(ComplianceClass, "showRealNameVerificationPanel");
    EXPECT_EQ(shown.threadLabel, "ui");
    ASSERT_EQ(shown.args.size(), 2u);
    EXPECT_EQ(android::ObjectOf(shown.args[0]), activity);
    auto listener = ProxyIn(shown.args[1]);
    ASSERT_TRUE(listener);
    EXPECT_EQ(listener->InterfaceName(), ComplianceSystem::PanelListenerInterface);
    std::vector<std::string> order;
    // The colour has to be set before the appearance is handed over, and the appearance handed
    // over before the panel is shown, or the panel could open without it.
    for (const auto& e : android::JavaJournal::Entries())
        if (e.method == "setHeaderBackgroundColor" || e.method == "setAppearance" ||
            e.method == "showRealNameVerificationPanel")
            order.push_back(e.method);
    EXPECT_EQ(order, (std::vector<std::string>{"setHeaderBackgroundColor", "setAppearance",
                                               "showRealNameVerificationPanel"}));

    // The listener is captured by value, so the posted work holds its own reference while it runs
    // on the UI thread.
    android::JavaThreads::Post(android::JavaThreads::Which::Ui, [listener] {
        listener->Invoke(
            {"onError", {kits::MakeException({"P1", "RNV-42", std::nullopt, ""})}, {ExceptionClass}});
        listener->Invoke({"onClose", {}, {}});
    });
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    // The close has been reported but waits for a frame. After two frames the count is 1 and not
    // 2, because the error before it is written to the log and does not count as a close.
    EXPECT_EQ(closed, 0);
    driver->PumpFrames(2);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(logs.Contains("Real-name verification panel failed:RNV-42"));
}

TEST_F(ComplianceSystemTest, ThePanelPostFailingIsLoggedNotRaised) {
    // The activity throws instead of taking the work. The panel must then not open at all, not
    // even on the calling thread, which the empty call list below confirms.
    activity->Script("runOnUiThread", [](const std::vector<JavaValue>&) -> JavaValue {
        throw android::JavaException("java.lang.IllegalStateException", "no looper");
    });
    EXPECT_NO_THROW(compliance->showRealNameVerificationPanel());
    EXPECT_TRUE(logs.Contains("no looper"));
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    EXPECT_TRUE(Calls(ComplianceClass, "showRealNameVerificationPanel").empty());
}

TEST_F(ComplianceSystemTest, NeitherTheLogsNorTheTextFormCarryTheIdentityToken) {
    AnswerCheck("onError", {Error(), FullStatus(), Restrictions()},
                {ExceptionClass, StatusClass, RestrictionsClass});
    CheckAndDeliver();
    AnswerCheck("onMinor", {FullStatus(), Restrictions()}, {StatusClass, RestrictionsClass});
    CheckAndDeliver();
    // The token must really be in the state, or its absence from the text and the logs would prove
    // nothing. For the same reason the text form is checked for DataOk, which rules out an empty
    // string.
    ASSERT_EQ(compliance->pi, Text(Secret));
    EXPECT_EQ(compliance->ToString().find(Secret), std::string::npos);
    EXPECT_NE(compliance->ToString().find("DataOk:true"), std::string::npos);
    EXPECT_FALSE(logs.Contains(Secret));
}

}  // namespace
}  // namespace publishertest
