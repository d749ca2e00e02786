// A script translates a text, asks for a service address and hears an
// unread count: each answer on a later frame of its own, on the main thread.
// And no token of these flows reaches a log.
#include <algorithm>

#include "KivoServicesFixture.h"
#include "platform/kits/KitCatalogue.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/State.h"
#include "publisher/KivoIncidentHelper.h"
#include "publisher/KivoNativeClasses.h"
#include "publisher/KivoSDKDefaultConfig.h"
#include "publisher/KivoSDKUtils.h"
#include "publisher/KivoURLBundle.h"
#include "publisher/PublisherBindings.h"
#include "support/KitHarness.h"

namespace publishertest {
namespace {

using kits::Answer;
using kits::KitFake;
using kits::Where;

// Drives the kit's small services through the fake, once from a Lua script and once from C++. In
// both tests the scripted answers come in on a kit or plugin thread, wait in the bridge's queue
// and reach their callbacks only as frames are pumped. So each test first waits for the Java
// threads to go idle and then pumps frames; pumping earlier could miss an answer not yet queued.
// The second test sends marker texts along the same paths and searches both the host log and the
// captured bridge log for them.
class KivoServiceScriptTest : public KivoServicesFixture {};

TEST_F(KivoServiceScriptTest, AScriptHearsEachAnswerOnALaterFrameOfItsOwn) {
    auto translation = kits::NewKitObject("com.qsk.sdk.translate.QSKTranslation");
    android::ObjectOf(translation)->Script("getText", [](const std::vector<android::JavaValue>&) {
        return android::JavaValue(std::string("bonjour"));
    });
    auto set = kits::NewKitObject("com.qsk.sdk.translate.QSKTranslationSet");
    android::ObjectOf(set)->Script(
        "getByIndex", [translation](const std::vector<android::JavaValue>&) { return translation; });
    KitFake::Script(
        "com.qsk.sdk.translate.QSKTranslator", "translateText",
        Answer::Call("onTranslated", {set}, {"com.qsk.sdk.translate.QSKTranslationSet"}).On(Where::Kit));

    // Both sets of bindings and the harness module go in before the first chunk runs, since that
    // chunk uses KivoSDK and requires "kitharness" straight away.
    luab::State state;
    luab::RegisterHostBindings(state);
    RegisterPublisherBindings(state);
    testsupport::PreloadKitHarness(state);
    // heard is a global on purpose: the callbacks append to it after this chunk has ended, and the
    // later DoString calls read it by name.
    state.DoString(R"(
        local kit = require("kitharness")
        kit.script("com.qsk.sdk.QSKURLBundle", "serviceURL", {calls = {{method = "onComplete",
            args = {kit.noException(), "https://s"}, types = {"com.qsk.sdk.QSKException", "java.lang.String"}}},
            on = "kit"})
        kit.script("com.qsk.qvh.QSKQVHybrid", "setUnreadMessageCountCallback", {calls = {{method = "onResult",
            args = {5}, types = {"int"}}}, on = "kit"})
        heard = {}
        local translator = KivoSDK.shareInstance():getPreparedTranslator()
        translator:translateText(KivoTranslationSource.New("hello"), function(set)
            heard[#heard + 1] = "translated " .. set:getByIndex(0):getText()
        end, nil)
        KivoURLBundle.shareInstance():serviceURL(function(exception, url)
            heard[#heard + 1] = "url " .. tostring(exception:isNone()) .. " " .. url
        end)
        KivoQVHybrid.shareInstance():setUnreadMessageCountCallback(function(count)
            heard[#heard + 1] = "unread " .. count
        end)
        assert(kit.waitIdle())
        return #heard
    )");
    // The answers have already come in by now, so a count of zero shows that arriving alone does
    // not run a callback.
    EXPECT_EQ(state.DoString("return #heard")[0].AsInteger(), 0);
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    EXPECT_EQ(KivoSDK::QueuedCount(), 3u);
    std::vector<std::string> lines;
    // Frames count from 1 to match Lua's indexing, so frame 2 must leave two entries and heard[2]
    // is the new one. The ASSERT stops the test before a missing entry is read as text.
    for (int frame = 1; frame <= 3; ++frame) {
        driver->PumpFrames(1);
        ASSERT_EQ(state.DoString("return #heard")[0].AsInteger(), frame);
        lines.push_back(state.DoString("return heard[" + std::to_string(frame) + "]")[0].AsString());
    }
    // The three answers may be queued in any order, so the lines are compared sorted.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"translated bonjour", "unread 5", "url true https://s"}));
}

TEST_F(KivoServiceScriptTest, NoTokenOfTheseFlowsReachesALog) {
    // Filled by the handler below, which is added before any flow starts so that early lines are
    // collected too.
    std::vector<std::string> hostLines;
    Host().AddLogHandler(
        [&](const std::string& text, const std::string&, host::LogType) { hostLines.push_back(text); });
    namespace Names = KivoNativeClasses;
    const char* google = "GOOGLE-TOKEN-MARKER";
    const char* huawei = "HUAWEI-TOKEN-MARKER";
    const char* access = "HUAWEI-ACCESS-MARKER";
    const char* sign = "GAME-AUTH-SIGN-MARKER";
    const char* openSign = "OPEN-SIGN-MARKER";
    auto t = [](const char* text) { return android::JavaValue(std::string(text)); };
    KitFake::Script(
        Names::KivoNativeUtils, "fetchGoogleToken",
        Answer::Call("onComplete", {true, t(google)}, {"boolean", "java.lang.String"}).On(Where::Plugin));
    KitFake::Script(Names::HuaweiSDKWrap, "signIn",
                    Answer::Call("onSuccess", {t(huawei), t("Ann")}, {"java.lang.String", "java.lang.String"})
                        .On(Where::Plugin));
    // Nine texts need nine type names. The markers sit in the second, fourth and ninth places, and
    // the listener below takes a leading bool plus these nine.
    KitFake::Script(
        Names::HuaweiSDKWrap, "getGamePlayer",
        Answer::Call("onSuccess",
                     {t("o"), t(access), t("Ann"), t(sign), t("1"), t("2"), t("p"), t("u"), t(openSign)},
                     std::vector<std::string>(9, "java.lang.String"))
            .On(Where::Plugin));
    // A kit that fails each call it is asked, so that failures log too.
    KitFake::Script(Names::KivoSDKUtils, "ShareText",
                    Answer::Throw("java.lang.IllegalStateException", "share failed"));
    // The callbacks do nothing, because only what is logged on the way to them matters.
    auto utils = KivoSDKUtils::shareInstance();
    utils->FetchGooglePlayToken([](bool, std::string) {});
    utils->FetchHuaweiToken([](bool, auto, auto, int32_t) {});
    utils->HuaweiGetPlayer([](bool, auto, auto, auto, auto, auto, auto, auto, auto, auto) {});
    // The markers are passed as the shared texts, so a failure line that printed its arguments
    // would be caught.
    utils->ShareText(google, huawei, nullptr);
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    KivoURLBundle urls;
    urls.serviceURL([](KivoException, std::string) {});
    KivoQVHybrid::shareInstance()->presentQVH([](int32_t) {});
    KivoQVHybrid::shareInstance()->OpenQVHPanel();
    KivoIncidentHelper helper;
    helper.CollectionIncident("1", "2", "e", std::vector<std::string>{"token", google});
    bridge->getPreparedTranslator().translateText(
        KivoTranslationSource(access), [](KivoTranslationSet) {},
        [](KivoException, std::vector<KivoTranslationSource>) {});
    // Answers must be queued before the frames run, as each frame takes only one action.
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    driver->PumpFrames(4);
    std::vector<std::string> all = hostLines;
    for (const auto& l : logs.Lines()) all.push_back(l.text);
    // Proves that a failure path ran and that its line was captured; searching an empty log would
    // find no marker either.
    EXPECT_TRUE(logs.Contains("Translate Fail!"));
    // c_str() gives the list below one element type, const char*, which the braced range needs. An
    // empty marker would be found at position 0 of any line, so every text in that list has to be
    // non-empty.
    const std::string placeholder = KivoSDKDefaultConfig{}.Token;
    for (const auto& text : all)
        for (const std::string secret : {google, huawei, access, sign, openSign, placeholder.c_str()})
            EXPECT_EQ(text.find(secret), std::string::npos) << text;
}

}  // namespace
}  // namespace publishertest
