// A script asks for the web sign-on token and runs a guest check and login
// over the kit fake; the pairs reach its callbacks on the main thread.
#include <thread>

#include "KivoBridgeFixture.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/State.h"
#include "publisher/KivoAccountManagementGuideline.h"
#include "publisher/PublisherBindings.h"
#include "support/KitHarness.h"

namespace publishertest {
namespace {

// Runs one Lua script against scripted kit answers and watches, frame by frame, a table its
// callbacks append to. The token and the guest check are asked at once, so both answers wait
// together and arrive in separate frames. The login is asked from inside the check's callback, so
// its answer needs another wait for the kit threads and a third frame. At the end the captured log
// is searched for the access key and the token.
class KivoAccountScriptTest : public KivoBridgeFixture {};

TEST_F(KivoAccountScriptTest, AScriptHearsTheTokenAndTheGuestPairsOnLaterFrames) {
    luab::State state;
    luab::RegisterHostBindings(state);
    RegisterPublisherBindings(state);
    testsupport::PreloadKitHarness(state);
    KivoSDK::shareInstance();
    // The kit answers are scripted first, as the calls at the bottom of the script use them at
    // once. heard is a global because later DoString calls are separate chunks, which cannot see
    // this chunk's locals.
    state.DoString(R"(
        local kit = require("kitharness")
        local E = "com.qsk.sdk.QSKException"
        local S = "com.qsk.sdk.account.QSKSession"
        local scene = "com.qsk.sdk.accountmanagementguideline.loginscene.QSKGuestLoginScene"
        kit.script("com.qsk.sdk.account.QSKSessionManager", "currentSession",
            {value = kit.session{userId = "kivo-42", accessKey = "lua-access-key-9911", loginType = "GUEST"}})
        kit.script(S, "requestSSOTokenForWeb", {calls = {{method = "onComplete",
            args = {kit.noException(), "sso-web-7Q"}, types = {E, "java.lang.String"}}}, on = "kit"})
        kit.script(scene, "checkCandidate", {calls = {{method = "onComplete",
            args = {kit.noException(), true, kit.null}, types = {E, "boolean", "java.lang.Object"}}}, on = "kit"})
        kit.script(scene, "login", {calls = {{method = "onComplete",
            args = {kit.noException(), kit.session{userId = "kivo-43", loginType = "GUEST"}}, types = {E, S}}},
            on = "kit"})
        heard = {}
        KivoSession.currentSession():requestSSOTokenForWeb(function(e, token)
            heard[#heard + 1] = "token " .. tostring(e:isNone()) .. " " .. tostring(token)
        end)
        local guest = KivoAccountManagementGuideline.shareInstance():getAccountLoginScene():getGuestLoginScene()
        guest:checkCandidate(function(e, bound, id)
            heard[#heard + 1] = "check " .. tostring(bound) .. " " .. tostring(id)
            guest:login(function(e2, session)
                heard[#heard + 1] = "login " .. session:getKivoId() .. " " .. tostring(session:isValid())
            end)
        end)
    )");
    auto count = [&] { return state.DoString("return #heard")[0].AsInteger(); };
    auto line = [&](int i) {
        return state.DoString("return heard[" + std::to_string(i) + "]")[0].AsString();
    };
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    // The kit threads are idle here, so zero lines means the answers are being held for a frame,
    // not that they are still on their way.
    EXPECT_EQ(count(), 0);
    driver->PumpFrames(1);
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(line(1), "token true sso-web-7Q");
    driver->PumpFrames(1);
    ASSERT_EQ(count(), 2);
    // The kit's null id reaches the script as nil.
    EXPECT_EQ(line(2), "check true nil");
    // The login was asked during the last frame. Waiting lets its answer be queued, and the
    // unchanged count shows that queueing alone runs no callback.
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    EXPECT_EQ(count(), 2);
    driver->PumpFrames(1);
    ASSERT_EQ(count(), 3);
    EXPECT_EQ(line(3), "login kivo-43 true");
    for (const auto& l : logs.Lines()) {
        EXPECT_EQ(l.text.find("lua-access-key-9911"), std::string::npos) << l.text;
        EXPECT_EQ(l.text.find("sso-web-7Q"), std::string::npos) << l.text;
    }
}

}  // namespace
}  // namespace publishertest
