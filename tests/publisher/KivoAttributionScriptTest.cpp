// A script sends events, asks for the assigned agreements, informs the
// player and signs the file: the events reach the kits, and every kit
// answer reaches its Lua callback on the main thread, a frame at a time.
#include "KivoAttributionFixture.h"
#include "platform/kits/KitCatalogue.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/State.h"
#include "publisher/PublisherBindings.h"
#include "support/KitHarness.h"

namespace publishertest {
namespace {

using android::JavaValue;
using kits::Answer;
using kits::KitFake;
using kits::Where;

// Lua chunks run in one state against the C++ bindings, and the cases check the Java journal and a
// Lua table for what came out. The first case calls the attribution object directly and reads the
// sends back through Sent(). The second scripts kit answers that arrive on the kit thread, waits
// for that thread, then pumps frames so that the queued Lua callbacks run one by one. Each
// callback appends a line to the global table heard, which the helpers read from C++.
class KivoAttributionScriptTest : public KivoAttributionFixture {
protected:
    // The base fixture comes first because the bindings act on the bridge and component it builds.
    // Preloading the harness is what lets a script call require("kitharness").
    void SetUp() override {
        KivoAttributionFixture::SetUp();
        luab::RegisterHostBindings(state);
        RegisterPublisherBindings(state);
        testsupport::PreloadKitHarness(state);
        AutomaticEventsDone();
    }
    // The script must have created heard before this is called: taking the length of nil is a Lua
    // error.
    long long HeardCount() { return state.DoString("return #heard")[0].AsInteger(); }
    // The index is a Lua index, so the first line heard is Heard(1).
    std::string Heard(int i) {
        return state.DoString("return heard[" + std::to_string(i) + "]")[0].AsString();
    }

    luab::State state;
};

// The first event comes before OnFetchKivoID and is dropped, not kept for later. In level_up the
// pair "skip" has an empty value and is left out, so {"level", "3", "skip", ""} arrives as
// level=3. A nil parameter list counts as no parameters.
TEST_F(KivoAttributionScriptTest, EventsReachTheKitsBehindTheirGates) {
    state.DoString(R"(
        local ads = KivoAdvertisementSDK.shareInstance()
        ads:SendEvent("before_login", {"a", "b"})
        ads:OnFetchKivoID("42")
        ads.fireBaseInitOk = true
        ads.FireBaseInitFinish = true
        ads:SendEvent("level_up", {"level", "3", "skip", ""})
        ads:SendEvent("tutorial_done", nil)
        ads:SendFacebookEventBySum("purchase", "2.5", nil)
        local ok, err = pcall(function() ads:SendEvent("spend_virtual_currency", {"value", "abc"}) end)
        raised = not ok and tostring(err):find("is not a number") ~= nil
        finished = ads.FireBaseInitFinish
    )");
    // raised is true only if the call failed and its message names the bad number, so a different
    // Lua error would not pass.
    EXPECT_TRUE(state.DoString("return raised")[0].AsBool());
    EXPECT_TRUE(state.DoString("return finished")[0].AsBool());
    // Facebook is not initialised in this case: only the other two hear it.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"AF level_up level=3", "FA level_up level=3",
                                                "AF tutorial_done", "FA tutorial_done"}));
}

// Both answers are scripted before the Lua chunk runs, since its requests are answered from what
// is scripted at that time.
TEST_F(KivoAttributionScriptTest, AScriptRequestsInformsAndSignsOnTheMainThread) {
    auto agreement = kits::NewKitObject("com.qsk.sdk.agreementsigning.QSKAgreement");
    android::ObjectOf(agreement)->Script(
        "getTitle", [](const std::vector<JavaValue>&) { return JavaValue(std::string("privacy")); });
    android::ObjectOf(agreement)->Script("getInnerVersion",
                                         [](const std::vector<JavaValue>&) { return JavaValue(int32_t{7}); });
    // One list serves both the assigned agreements and the file, which is why both callbacks count
    // one agreement.
    auto list = kits::MakeList({agreement});
    auto assigned = kits::NewKitObject("com.qsk.sdk.agreementsigning.QSKAssignedAgreements");
    android::ObjectOf(assigned)->Script("getAgreements",
                                        [list](const std::vector<JavaValue>&) { return list; });
    auto file = kits::NewKitObject("com.qsk.sdk.agreementsigning.QSKAgreementSigningFile");
    android::ObjectOf(file)->Script("getLocalizedTitle", [](const std::vector<JavaValue>&) {
        return JavaValue(std::string("Please sign"));
    });
    android::ObjectOf(file)->Script("getAgreements", [list](const std::vector<JavaValue>&) { return list; });
    auto status = kits::NewKitObject("com.qsk.sdk.agreementsigning.QSKAgreementSigningStatus");
    android::ObjectOf(status)->Script("prepareFileToBeSigned",
                                      [file](const std::vector<JavaValue>&) { return file; });
    // The type names stand in the same order as the arguments, and Where::Kit makes the answer
    // arrive off the main thread.
    KitFake::Script("com.qsk.sdk.agreementsigning.QSKAgreementSigning", "requestAssignedAgreements",
                    Answer::Call("onResponse", {kits::MakeNoException(), assigned},
                                 {kits::ExceptionClass, "com.qsk.sdk.agreementsigning.QSKAssignedAgreements"})
                        .On(Where::Kit));
    KitFake::Script(
        "com.qsk.sdk.agreementsigning.QSKAgreementSigningController", "informKindly",
        Answer::Call("onResponse", {kits::MakeNoException(), status},
                     {kits::ExceptionClass, "com.qsk.sdk.agreementsigning.QSKAgreementSigningStatus"})
            .On(Where::Kit));

    // sign is called inside the informKindly callback, so its request does not exist until the
    // second frame has run.
    state.DoString(R"(
        heard = {}
        local kit = require("kitharness")
        kit.script("com.qsk.sdk.agreementsigning.QSKAgreementSigning", "sign", {calls = {{method = "onSigned",
            args = {kit.noException()}, types = {"com.qsk.sdk.QSKException"}}}, on = "kit"})
        local signing = KivoSDK.shareInstance():getAgreementSigning()
        signing:requestAssignedAgreements(function(ex, agreements)
            local items = agreements:getAgreements()
            heard[#heard + 1] = "assigned " .. #items .. " " .. items[1]:title() .. " " .. items[1]:innerVersion()
        end)
        signing:getAgreementSigningController():informKindly(function(ex, status)
            local file = status:prepareFileToBeSigned()
            heard[#heard + 1] = "inform " .. tostring(ex:isNone()) .. " " .. file:getLocalizedTitle() ..
                " " .. #file:getAgreements()
            signing:sign(file, function(signed)
                heard[#heard + 1] = "signed " .. tostring(signed:isNone())
            end)
        end)
    )");
    // Once the kit thread is idle both answers have been given, so a count of 0 proves that they
    // wait for a frame.
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    EXPECT_EQ(HeardCount(), 0);
    driver->PumpFrames(1);
    ASSERT_EQ(HeardCount(), 1);
    EXPECT_EQ(Heard(1), "assigned 1 privacy 7");
    driver->PumpFrames(1);
    ASSERT_EQ(HeardCount(), 2);
    EXPECT_EQ(Heard(2), "inform true Please sign 1");
    // The second frame has just issued the sign request. Without this wait the next frame could
    // run before its answer is queued.
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    driver->PumpFrames(1);
    ASSERT_EQ(HeardCount(), 3);
    EXPECT_EQ(Heard(3), "signed true");
    EXPECT_EQ(state
                  .DoString(R"(return #require("kitharness").journal(
        "com.qsk.sdk.agreementsigning.QSKAgreementSigning", "sign"))")[0]
                  .AsInteger(),
              1);
    const auto sign = android::JavaJournal::Find("com.qsk.sdk.agreementsigning.QSKAgreementSigning", "sign");
    ASSERT_EQ(sign.size(), 1u);
    // This compares object identity: the file that passed through Lua reaches the kit as the same
    // Java object.
    EXPECT_EQ(android::ObjectOf(sign[0].args.at(0)), android::ObjectOf(file));
}

}  // namespace
}  // namespace publishertest
