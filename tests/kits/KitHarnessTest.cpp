/*
 * Plans answers for the kit fake from Lua, makes the matching Java calls from C++, and checks what
 * comes back. A script names a class, a method and an answer; native code then calls that method
 * through JavaBridge, and the answer either returns directly, throws, or reaches a JavaProxy on a
 * labelled thread. Callback results are read after JavaThreads has gone idle, and the journal is
 * the record that both Lua and C++ can look up afterwards. The last test sends secrets along the
 * same path and searches the log output for them.
 */
#include <mutex>
#include <sstream>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include "platform/android/JavaBridge.h"
#include "platform/android/JavaException.h"
#include "platform/android/JavaJournal.h"
#include "platform/android/JavaThreads.h"
#include "platform/kits/FacebookKit.h"
#include "platform/kits/KitCatalogue.h"
#include "platform/kits/KitFake.h"
#include "platform/lua/Log.h"
#include "platform/lua/State.h"
#include "support/HostDriver.h"
#include "support/KitHarness.h"

using namespace android;
using namespace kits;

namespace {

// A host (which brings the kit fake, as every test host does) and a Lua
// test state with the harness module.
class Harness : public ::testing::Test {
protected:
    // The host comes up before the Lua state, and the harness module is preloaded so that
    // require("kitharness") in the scripts below resolves.
    void SetUp() override {
        driver = std::make_unique<testsupport::HostDriver>("kits");
        state = std::make_unique<luab::State>();
        testsupport::PreloadKitHarness(*state);
    }
    // Reverse of SetUp: the Lua state goes away while the host still exists.
    void TearDown() override {
        state.reset();
        driver.reset();
    }

    // Collects what the proxies hear. Each proxy captures this, so a Heard must stay where it is
    // and outlive the calls still on their way to it. The tests read the vectors without the lock,
    // which works because they wait for idle first.
    struct Heard {
        std::mutex mutex;
        std::vector<ProxyCall> calls;
        std::vector<std::string> threads;
        std::shared_ptr<JavaProxy> Proxy(const std::string& name) {
            return std::make_shared<JavaProxy>(name,
                                               [this](const ProxyCall& call) -> std::optional<JavaValue> {
                                                   // Calls may arrive on kit, ui or plugin threads. One
                                                   // lock covers both pushes, so index i in calls and
                                                   // in threads describes the same call.
                                                   std::lock_guard lock(mutex);
                                                   calls.push_back(call);
                                                   threads.push_back(ThreadLabel());
                                                   // An engaged optional holding an empty value; a bare
                                                   // {} would become nullopt instead.
                                                   return JavaValue{};
                                               });
        }
    };

    std::unique_ptr<testsupport::HostDriver> driver;
    std::unique_ptr<luab::State> state;
};

TEST_F(Harness, ScriptScriptsAnAnswerAndReadsTheJournalBack) {
    state->DoString(R"(
        local kit = require("kitharness")
        kit.script("com.qsk.sdk.QSKSDK", "quickLogin", {
            calls = {{method = "OnError", args = {kit.exception{code = "5", readable = "E5"}},
                      types = {"com.qsk.sdk.QSKException"}}},
            on = "kit", after = 10 })
    )");
    Heard heard;
    auto core = JavaBridge::CallStatic(CoreClass, "tarsel", JavaType::Object);
    JavaBridge::CallMethod(core, "quickLogin", JavaType::Void,
                           {Ref(heard.Proxy("com.qsk.sdk.kit.listener.QSKQuickLoginListener"))});
    // The answer is planned for another thread and with a delay, so the proxy may not have been
    // called yet when CallMethod returns.
    ASSERT_TRUE(JavaThreads::WaitIdle());
    ASSERT_EQ(heard.calls.size(), 1u);
    EXPECT_EQ(heard.calls[0].method, "OnError");
    // rfind with position 0 can match only at the start, so this is a prefix test: "kit-1" gives
    // 0, "my-kit-1" gives npos.
    EXPECT_EQ(heard.threads[0].rfind("kit-", 0), 0u);
    // The exception built by kit.exception is itself an object that the bridge can call, and its
    // code comes back as text.
    auto code = JavaBridge::CallMethod(heard.calls[0].args[0], "getCode", JavaType::String);
    EXPECT_EQ(std::get<std::string>(code), "5");

    // The callback is journalled under the interface name given to Proxy, so the lookup must use
    // that same name. Its signature is built from the types listed in the plan, not from the
    // argument values.
    auto answers = state->DoString(R"(
        local kit = require("kitharness")
        local calls = kit.journal("com.qsk.sdk.QSKSDK", "quickLogin")
        local errors = kit.journal("com.qsk.sdk.kit.listener.QSKQuickLoginListener", "OnError")
        return #calls, errors[1].thread, errors[1].signature, errors[1].args.n
    )");
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[0].AsNumber(), 1);
    EXPECT_EQ(answers[1].AsString().rfind("kit-", 0), 0u);
    EXPECT_EQ(answers[2].AsString(), "(com.qsk.sdk.QSKException)");
    EXPECT_EQ(answers[3].AsNumber(), 1);
}

TEST_F(Harness, ScriptValuesThrowsHeldAnswersAndNulls) {
    // Covers three kinds of answer: a plain value, a throw, and a callback held back until it is
    // released. The args table states n = 2 outright, so the argument count does not hang on Lua's
    // length of a table that ends in null.
    state->DoString(R"(
        local kit = require("kitharness")
        kit.script("com.qsk.sdk.QSKSDK", "UDID", {value = "device-9"})
        kit.script("com.qsk.sdk.QSKSDK", "getAppRating", {throw = {"java.lang.IllegalStateException", "gone"}})
        kit.script("com.qsk.sdk.QSKURLBundle", "serviceURL", {
            calls = {{method = "onComplete", args = {n = 2, kit.noException(), kit.null},
                      types = {"com.qsk.sdk.QSKException", "java.lang.String"}}},
            on = "ui", held = true, times = 2 })
    )");
    auto core = JavaBridge::CallStatic(CoreClass, "tarsel", JavaType::Object);
    EXPECT_EQ(std::get<std::string>(JavaBridge::CallMethod(core, "UDID", JavaType::String)), "device-9");
    EXPECT_THROW(JavaBridge::CallMethod(core, "getAppRating", JavaType::Object), JavaException);

    Heard heard;
    auto bundle = JavaBridge::CallStatic("com.qsk.sdk.QSKURLBundle", "sharedInstance", JavaType::Object);
    JavaBridge::CallMethod(bundle, "serviceURL", JavaType::Void, {Ref(heard.Proxy("listener"))});
    ASSERT_TRUE(JavaThreads::WaitIdle());
    // A held answer does not count as pending work: WaitIdle succeeds although nothing has been
    // delivered.
    EXPECT_TRUE(heard.calls.empty());
    auto released =
        state->DoString(R"(return require("kitharness").release("com.qsk.sdk.QSKURLBundle", "serviceURL"))");
    // The count is of released answers, not of callbacks: one held answer with times = 2 gives 1
    // here and two calls at the proxy below.
    EXPECT_EQ(released.at(0).AsNumber(), 1);
    ASSERT_TRUE(JavaThreads::WaitIdle());
    ASSERT_EQ(heard.calls.size(), 2u);
    EXPECT_EQ(heard.threads, (std::vector<std::string>{"ui", "ui"}));
    EXPECT_TRUE(IsNull(heard.calls[0].args[1]));
}

// Tokens and keys travel through the journal, never into a log line: every
// sink (host log, the bridge's logger, stdout and stderr) is watched while a
// scripted access key and token go through the kit.
TEST_F(Harness, JournalledSecretsReachNoLogLine) {
    // Both literals are repeated inside the Lua text below. Change them together, or the search at
    // the end no longer covers the scripted values.
    const std::string accessKey = "AK-secret-4711";
    const std::string token = "TOKEN-secret-0815";
    std::ostringstream luabLines;
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(luabLines);
    // Pushed last, so that pop_back further down takes off this same sink. The sink keeps a
    // reference to the local stream and must not stay in the logger after it.
    luab::Log().sinks().push_back(sink);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();

    state->DoString(R"(
        local kit = require("kitharness")
        kit.script("com.qsk.sdk.QSKSDK", "quickLogin", {
            calls = {{method = "OnLoggedIn", args = {kit.session{userId = "u", accessKey = "AK-secret-4711"}},
                      types = {"com.qsk.sdk.account.QSKSession"}}}, on = "kit" })
        kit.script("com.tovira.lumara.plugin.KivoNativeUtils", "fetchGoogleToken", {
            calls = {{method = "onComplete", args = {true, "TOKEN-secret-0815"}, types = {"boolean", "java.lang.String"}}},
            on = "plugin" })
        kit.script("com.qsk.sdk.QSKSDK", "getAppId", {throw = {"java.lang.SecurityException", "AK-secret-4711"}})
    )");
    Heard heard;
    auto core = JavaBridge::CallStatic(CoreClass, "tarsel", JavaType::Object);
    JavaBridge::CallMethod(core, "quickLogin", JavaType::Void, {Ref(heard.Proxy("login"))});
    JavaBridge::CallStatic(KivoNativeUtilsClass, "fetchGoogleToken", JavaType::Void,
                           {Ref(heard.Proxy("token"))});
    JavaBridge::CallMethod(core, "setEnhancedSecretKey", JavaType::Void, {accessKey});
    JavaBridge::CallMethod(core, "getPreparedCompliance", JavaType::Object);
    // The thrown exception carries the access key as its message, so logging the error text
    // anywhere on the way would be noticed.
    EXPECT_THROW(JavaBridge::CallMethod(core, "getAppId", JavaType::String), JavaException);
    ASSERT_TRUE(JavaThreads::WaitIdle());
    // A proxy that does not know the method makes the kit swallow the error.
    KitFake::Script(CoreClass, "startup",
                    Answer::Call("onUnknown", {token}, {"java.lang.String"}).On(Where::Kit));
    JavaBridge::CallMethod(core, "startup", JavaType::Void, {Ref(std::make_shared<JavaProxy>("p", nullptr))});
    FacebookKit::LogAppEvent("login", std::nullopt, {{"token", token}});
    ASSERT_TRUE(JavaThreads::WaitIdle());
    // Reading the whole journal from Lua sends the secrets through the script conversions as well,
    // while the sinks are still being watched.
    state->DoString(R"(local j = require("kitharness").journal() assert(#j > 0))");
    // Frames run before the captures end, so that lines written during them are searched too.
    driver->PumpFrames(2);

    std::string out = ::testing::internal::GetCapturedStdout();
    std::string err = ::testing::internal::GetCapturedStderr();
    luab::Log().sinks().pop_back();
    ASSERT_EQ(heard.calls.size(), 2u);
    // Shows that the call carrying the key was really made; otherwise a silent log would prove
    // nothing.
    EXPECT_FALSE(JavaJournal::Find(CoreClass, "setEnhancedSecretKey").empty());
    std::vector<std::string> lines{out, err, luabLines.str()};
    // The newline keeps the end of the text and the start of the stack from joining into a false
    // match.
    for (const auto& log : driver->Logs()) lines.push_back(log.text + "\n" + log.stack);
    for (const auto& line : lines) {
        EXPECT_EQ(line.find(accessKey), std::string::npos) << line;
        EXPECT_EQ(line.find(token), std::string::npos) << line;
    }
}

}  // namespace
