// Scripts over the compliance state and a purchase: a check answered on a
// kit thread reaches the script's callback on a later frame with the whole
// answer in place; the panel's close comes back the same way; a purchase's
// outcome pair reaches a script function on the main thread.
#include <string>
#include <thread>

#include "PaymentFixture.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/ScriptError.h"
#include "platform/lua/State.h"
#include "publisher/PublisherBindings.h"
#include "support/KitHarness.h"

namespace publishertest {
namespace {

using android::JavaValue;
// Stands for the player's identity text. Scripts may read it through pi, but it must not turn up
// in ToString or in the logs.
constexpr const char* Secret = "PI-SCRIPT-4410";

// Joins the kit fakes of the payment fixture to a Lua state. Kit answers arrive on other threads
// and scripts run on the test's thread, so the tests wait for the kit to go idle, check that
// nothing has reached the script yet, and then pump frames to deliver it.
class ComplianceScriptTest : public PaymentFixture {
protected:
    void SetUp() override {
        PaymentFixture::SetUp();
        // The base fixture is set up first; the bindings and the harness module must be in the
        // state before a test runs its first script.
        luab::RegisterHostBindings(state);
        RegisterPublisherBindings(state);
        testsupport::PreloadKitHarness(state);
    }
    void TearDown() override {
        payment->Reset();
        PaymentFixture::TearDown();
    }
    // Prepends return, so it takes a single Lua expression and not a statement. Globals left by
    // earlier scripts are visible to it.
    bool Lua(const std::string& expression) { return state.DoString("return " + expression)[0].AsBool(); }

    // A minor's answer: restrictions on, a verified identity and texts
    // that name their marks.
    void AnswerAsMinor() {
        // Builds an answer that repeats the minutes it was asked for, so a text shows which mark
        // it belongs to: asked for 15, the staged one gives "staged 15". The inner function
        // outlives this call, which is fine for what because it points to a string literal.
        auto minutes = [](const char* what) {
            return [what](const std::vector<JavaValue>& a) {
                return JavaValue(std::string(what) + " " + std::to_string(android::IntArg(a, 0, what)));
            };
        };
        auto text = Kit("com.qsk.sdk.compliance.QSKDurationRestrictionText",
                        {{"stagedOf", minutes("staged")}, {"alertOf", minutes("alert")}});
        // The objects are built from the inside out, since Is captures the finished value that the
        // outer object will return. The 45.0 given here is what the script later reads as During.
        auto duration = Kit("com.qsk.sdk.compliance.QSKDurationRestriction",
                            {{"getDuration", Is(45.0)}, {"getText", Is(text)}});
        auto time = Kit("com.qsk.sdk.compliance.QSKTimeRestriction",
                        {{"getStart", Is(std::string("20:00"))}, {"getEnd", Is(std::string("21:00"))}});
        auto restrictions = Kit(RestrictionsClass, {{"getTime", Is(time)}, {"getDuration", Is(duration)}});
        auto result =
            Kit("com.qsk.sdk.compliance.QSKRealNameVerificationResult", {{"getPi", Is(std::string(Secret))}});
        auto status = Kit(StatusClass, {{"isRealNameVerficationEnable", Is(true)},
                                        {"isMinorsRestrictEnable", Is(true)},
                                        {"getRealNameVerificationResult", Is(result)}});
        // Queued for one check only, as the repeat count is left at its default of 1.
        AnswerCheck("onMinor", {status, restrictions}, {StatusClass, RestrictionsClass});
    }

    // One state per test: globals such as cs and heard live on between DoString calls but not from
    // one test to the next.
    luab::State state;
};

TEST_F(ComplianceScriptTest, AScriptChecksAndReadsTheWholeAnswerInItsCallback) {
    AnswerAsMinor();
    // The marks are set before the check because the texts are asked for per mark: mark 15 is the
    // first staged entry, so its text lands in stageOfMintuteArray[1]. The callback copies the
    // fields while it runs, which proves that the whole answer was in place at that moment and not
    // just by the time the test looks.
    state.DoString(R"(
        cs = ComplianceSystem.sharedInstance()
        assert(cs == ComplianceSystem._instance and cs == ComplianceSystem.sharedInstance())
        assert(cs.stageMintutes == nil and cs.alertMintutes == nil and cs.stageOfMintuteArray == nil)
        assert(cs.realNameState == -2 and cs.EndTime == "23:59" and cs.Violation == nil and cs.pi == "")
        cs:SetMintutes({15, 45}, {100})
        assert(#cs.stageMintutes == 2 and cs.stageMintutes[2] == 45 and cs.alertMintutes[1] == 100)
        assert(#cs.stageOfMintuteArray == 2 and cs.stageOfMintuteArray[1] == nil)
        owner = {}
        heard = {}
        cs:SetComplianceCallBack(function(self, value, extra)
            heard[#heard + 1] = {self = self, value = value, ok = cs.DataOk, minor = not cs.Adult and not cs.IsGuest,
                anti = cs.AntiAddiction, during = cs.During, from = cs.BeginTime, to = cs.EndTime,
                s15 = cs.stageOfMintuteArray[1], s45 = cs.stageOfMintuteArray[2], a100 = cs.alertOfMintuteArray[1],
                pi = cs.pi}
        end, owner)
        cs:Check()
        assert(cs.DataOk == false and cs.During == 1.0 and cs.RealName and cs.IsGuest)
    )");
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    // The kit has answered by now, but neither the callback nor the state may change before a
    // frame is pumped.
    EXPECT_TRUE(Lua("#heard == 0 and cs.DataOk == false"));
    driver->PumpFrames(1);
    // Asserted, because the lines below index heard[1] and would raise a script error if it were
    // nil.
    ASSERT_TRUE(Lua("#heard == 1"));
    // The table given along with the function comes back as its first argument, ahead of the
    // value.
    EXPECT_TRUE(Lua("heard[1].self == owner and heard[1].value == nil"));
    EXPECT_TRUE(Lua("heard[1].ok and heard[1].minor and heard[1].anti and heard[1].during == 45"));
    EXPECT_TRUE(Lua("heard[1].from == '20:00' and heard[1].to == '21:00'"));
    EXPECT_TRUE(
        Lua("heard[1].s15 == 'staged 15' and heard[1].s45 == 'staged 45' and heard[1].a100 == 'alert 100'"));
    EXPECT_TRUE(Lua(std::string("heard[1].pi == '") + Secret + "'"));
    EXPECT_TRUE(Lua("string.find(cs:ToString(), 'DataOk:true') ~= nil"));
    // The final true asks for a plain search. As a Lua pattern the hyphens in the text would be
    // repetition marks, the text would not match itself, and the check would pass even if ToString
    // leaked it.
    EXPECT_TRUE(Lua(std::string("string.find(cs:ToString(), '") + Secret + "', 1, true) == nil"));

    // Without a table the callback gets exactly one nil.
    state.DoString(R"(
        cs:SetComplianceCallBack(function(...) count, first = select('#', ...), ... end)
        cs:Check()
    )");
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    driver->PumpFrames(1);
    // select('#', ...) counts nil arguments too, so this tells one nil passed from no argument at
    // all.
    EXPECT_TRUE(Lua("count == 1 and first == nil"));

    // Cleared: the answer only updates the state.
    state.DoString("count = 0; cs:SetComplianceCallBack(nil); cs:Check()");
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    driver->PumpFrames(1);
    EXPECT_TRUE(Lua("count == 0 and cs.DataOk"));
    EXPECT_FALSE(logs.Contains(Secret));
}

TEST_F(ComplianceScriptTest, AScriptOpensThePanelAndHearsItClose) {
    state.DoString(R"(
        cs = ComplianceSystem.sharedInstance()
        closed = {}
        local owner = {}
        cs:SetComplianceRealNamePanelCloseCallBack(function(self, value) closed[#closed + 1] = (self == owner) end,
            owner)
        cs:showRealNameVerificationPanel()
    )");
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    // The panel call has to carry a listener as its second argument; the test uses that object to
    // play the kit's part.
    auto shown = Only(ComplianceClass, "showRealNameVerificationPanel");
    ASSERT_EQ(shown.args.size(), 2u);
    auto listener = ProxyIn(shown.args[1]);
    ASSERT_TRUE(listener);
    // The close is raised on the Ui thread, not the one that runs scripts, so it has to wait for
    // the next frame like a check's answer.
    android::JavaThreads::Post(android::JavaThreads::Which::Ui, [listener] {
        listener->Invoke({"onClose", {}, {}});
    });
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    EXPECT_TRUE(Lua("#closed == 0"));
    driver->PumpFrames(1);
    EXPECT_TRUE(Lua("#closed == 1 and closed[1]"));
}

TEST_F(ComplianceScriptTest, ScriptsReadAndWriteEveryMemberAndBadMarksRaise) {
    // The window from 22:00 to 08:00 crosses midnight. Read as Unix seconds at UTC+8, the two
    // times are 23:30, inside, and 12:00, outside; in plain UTC they would be 15:30 and 04:00 and
    // the results would swap. Text that is no number, an empty or nil time and a missing EndTime
    // all give false. A bad entry in SetMintutes must leave both old lists and the text slots as
    // they were.
    state.DoString(R"(
        cs = ComplianceSystem.New()
        cs.RealName = true
        cs.IsGuest = true
        assert(cs:CheckNeedRealName())
        cs.IsGuest = false
        assert(not cs:CheckNeedRealName())
        for _, name in ipairs({"Violation", "ViolationDuring", "advanceNotice", "staged", "alert", "executed",
                "restricted", "stagedOf60Mintutes", "stagedOf120Mintutes", "alertOf179Minutes", "stagedOf30Mintutes",
                "alertOf89Minutes", "alertOf59Minutes", "forceOffline", "overTimeCannotEnterGame", "PurchaseTips",
                "UsedQuotePurchaseTips", "pi"}) do
            cs[name] = "t-" .. name
            assert(cs[name] == "t-" .. name, name)
            cs[name] = nil
            assert(cs[name] == nil, name)
        end
        cs.During = 2.5; cs.realNameState = 3; cs.juvenilesLevel = 4; cs.realNameMode = 1; cs.DataOk = true
        cs.IsHoliday = true; cs.Adult = true; cs.AntiAddiction = true
        assert(cs.During == 2.5 and cs.realNameState == 3 and cs.juvenilesLevel == 4 and cs.realNameMode == 1)
        assert(cs.DataOk and cs.IsHoliday and cs.Adult and cs.AntiAddiction)

        cs.BeginTime = "22:00"; cs.EndTime = "08:00"
        assert(cs:IsBetweenTime("1704123000") and not cs:IsBetweenTime("1704081600"))
        assert(cs:IsBetweenTime("abc") == false and cs:IsBetweenTime("") == false and cs:IsBetweenTime(nil) == false)
        cs.EndTime = nil
        assert(cs:IsBetweenTime("1704123000") == false)

        cs:SetMintutes({10, 20}, {30})
        local ok, err = pcall(function() cs:SetMintutes({5, "x", 7}, {}) end)
        assert(not ok)
        message = tostring(err)
        assert(#cs.stageMintutes == 2 and cs.stageMintutes[1] == 10 and #cs.alertMintutes == 1)
        assert(#cs.stageOfMintuteArray == 2)
        local shared = cs.stageMintutes
        cs.alertMintutes = shared
        assert(cs.alertMintutes[2] == 20)
        cs.stageMintutes = nil
        assert(cs.stageMintutes == nil)
    )");
    // The message counts from 1 as Lua does: "x" is the second value of {5, "x", 7}.
    EXPECT_NE(state.DoString("return message")[0].AsString().find("entry 2"), std::string::npos);
    // Here no pcall catches the error inside the script, so it leaves DoString as a C++ exception.
    EXPECT_THROW(state.DoString("cs.stageMintutes = 5"), luab::ScriptError);
}

TEST_F(ComplianceScriptTest, APurchaseOutcomeReachesAScriptFunctionOnTheMainThread) {
    // The kit's answers are scripted before InitializeAndSettle, which needs them. onBought is a
    // global so that the test can fetch it afterwards.
    state.DoString(R"(
        local kit = require("kitharness")
        kit.script("com.qsk.sdk.payment.QSKPayment", "initialize", {calls = {{method = "onQSKPurchasePreparingFinished",
            args = {kit.noException()}, types = {"com.qsk.sdk.QSKException"}}}, on = "kit"})
        kit.script("com.qsk.sdk.payment.QSKPayment", "loadItems", {value = kit.null})
        outcomes = {}
        function onBought(cancelled, code) outcomes[#outcomes + 1] = tostring(cancelled) .. " " .. code end
    )");
    InitializeAndSettle();
    ASSERT_TRUE(payment->PaymentReady());
    // Holds the Lua function from C++ so that the purchase callback can call it later; it is
    // released at the end of the test, while the state still exists.
    luab::Ref onBought = state.DoString("return onBought")[0].AsRef();
    std::vector<std::thread::id> threads;
    // As the service layer hands outcomes to scripts: (cancelled, code or "0").
    const int32_t answer = payment->buyItem(
        KivoGameItem(Item(8)),
        [&](KivoException ex, bool cancelled) {
            threads.push_back(std::this_thread::get_id());
            // An outcome without an exception code, or with an empty one, is passed to the script
            // as "0".
            const std::string code = ex.getCode().value_or("");
            onBought.Call({luab::Value(cancelled), luab::Value(code.empty() ? "0" : code)});
        },
        nullptr);
    EXPECT_EQ(answer, 0);
    auto listener = PurchaseListener();
    // Two kit events give two outcomes: a start without error becomes "false 0", and the failure
    // of type 3 becomes "true c3", cancelled with its own code.
    OnKit(listener, {"onQSKPurchaseStartingFinished", {kits::MakeNoException()}, {}});
    OnKit(listener, {"onQSKPurchaseFailed",
                     {kits::MakeException({"c3", "", std::nullopt, ""}), FailureType(3), JavaValue{}},
                     {}});
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    // Both events have been handled on the kit's side, but the script function must not run until
    // Settle delivers them.
    EXPECT_TRUE(Lua("#outcomes == 0"));
    Settle();
    EXPECT_TRUE(Lua("#outcomes == 2 and outcomes[1] == 'false 0' and outcomes[2] == 'true c3'"));
    ASSERT_EQ(threads.size(), 2u);
    // The callback noted the thread it ran on; it has to be the test's own, since the Lua state is
    // used from there.
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
    onBought.Release();
    EXPECT_FALSE(logs.Contains(SessionKey));
}

}  // namespace
}  // namespace publishertest
