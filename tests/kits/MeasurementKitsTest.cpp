// The attribution and analytics stand-ins: every call in the journal, the
// conversion callbacks delivered through the receiver on the named object,
// the instance id answered on a kit thread or failing.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/android/JavaJournal.h"
#include "platform/android/JavaThreads.h"
#include "platform/host/Host.h"
#include "platform/kits/AppsFlyerKit.h"
#include "platform/kits/FirebaseAnalyticsKit.h"
#include "support/HostDriver.h"

namespace {

using android::JavaJournal;
using android::JavaValue;
using namespace kits;

// A component and a conversion listener in one, so that it can sit on the object beside the
// receiver. Each callback adds its own prefix, which lets a test see both the routing and the
// order.
class Listener : public host::Component, public AppsFlyerConversionData {
public:
    void onConversionDataSuccess(const std::string& t) override { heard.push_back("success " + t); }
    void onConversionDataFail(const std::string& t) override { heard.push_back("fail " + t); }
    void onAppOpenAttribution(const std::string& t) override { heard.push_back("open " + t); }
    void onAppOpenAttributionFailure(const std::string& t) override { heard.push_back("openfail " + t); }
    std::vector<std::string> heard;
};

class MeasurementKitsTest : public ::testing::Test {
protected:
    // The threads stop first, so that no kit thread is still delivering while the kits and the
    // journal are emptied. The host is a fixture member and therefore outlives this method.
    void TearDown() override {
        android::JavaThreads::Shutdown();
        AppsFlyerKit::Reset();
        FirebaseAnalyticsKit::Reset();
        JavaJournal::Clear();
    }
    testsupport::HostDriver driver{"measurement"};
};

TEST_F(MeasurementKitsTest, TheAttributionKitJournalsEveryCall) {
    // Drops whatever the host's start-up may have journalled, so that the indexes below count from
    // the first call made here.
    JavaJournal::Clear();
    AppsFlyerKit::SetCustomerUserId("{\"g_id\":\"1\"}");
    AppsFlyerKit::InitSDK("key", "app", nullptr);
    AppsFlyerKit::SetHost("", "h.example");
    AppsFlyerKit::StartSDK();
    AppsFlyerKit::GetConversionData("Receiver");
    AppsFlyerKit::SendEvent("e", {{"b", "2"}, {"a", "1"}});
    const auto entries = JavaJournal::Entries();
    ASSERT_EQ(entries.size(), 6u);
    // The null receiver is journalled as an empty value rather than left out, so the argument
    // positions stay fixed.
    EXPECT_EQ(entries[1].args, (std::vector<JavaValue>{std::string("key"), std::string("app"), JavaValue{}}));
    EXPECT_EQ(entries[2].args, (std::vector<JavaValue>{std::string(""), std::string("h.example")}));
    EXPECT_EQ(entries[5].method, "sendEvent");
    // The parameters are flattened into key, value, key, value after the event name, in key order
    // and not in the order given: b then a goes in, a then b comes out.
    EXPECT_EQ(entries[5].args, (std::vector<JavaValue>{std::string("e"), std::string("a"), std::string("1"),
                                                       std::string("b"), std::string("2")}));
    // GetConversionData does more than journal: it stores the object name that Deliver looks up
    // later.
    EXPECT_EQ(AppsFlyerKit::ReceiverName(), "Receiver");
}

// Adds one link of the delivery chain at a time: name, object, receiver, listener. Deliver answers
// false until the last one is in place.
TEST_F(MeasurementKitsTest, CallbacksGoThroughTheReceiverOnTheNamedObject) {
    EXPECT_FALSE(AppsFlyerKit::Deliver("onConversionDataSuccess", "x")) << "no object named yet";
    auto object = driver.Host().CreateObject("Receiver");
    AppsFlyerKit::GetConversionData("Receiver");
    EXPECT_FALSE(AppsFlyerKit::Deliver("onConversionDataSuccess", "x")) << "no receiver yet";
    object->AddComponent<AppsFlyerReceiver>();
    EXPECT_FALSE(AppsFlyerKit::Deliver("onConversionDataSuccess", "x")) << "no listener yet";
    auto listener = object->AddComponent<Listener>();
    for (const char* callback : {"onConversionDataSuccess", "onConversionDataFail", "onAppOpenAttribution",
                                 "onAppOpenAttributionFailure"})
        EXPECT_TRUE(AppsFlyerKit::Deliver(callback, "t")) << callback;
    // An unknown callback name is refused and adds nothing to the listener's list, as the
    // comparison below confirms.
    EXPECT_FALSE(AppsFlyerKit::Deliver("onSomethingElse", "t"));
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"success t", "fail t", "open t", "openfail t"}));
    // The object and listener pointers are still held here, yet delivery must stop: being
    // destroyed in the host is what counts, not being freed.
    driver.Host().DestroyImmediate(object.get());
    EXPECT_FALSE(AppsFlyerKit::Deliver("onConversionDataSuccess", "x"));
}

// The number stays a double and the text a string. Unlike the attribution events, the parameters
// keep the order given: "value" stays ahead of "item".
TEST_F(MeasurementKitsTest, AnalyticsEventsKeepTheirParameterTypes) {
    JavaJournal::Clear();
    FirebaseAnalyticsKit::LogEvent("spend", {{"value", 12.5}, {"item", std::string("gem")}});
    FirebaseAnalyticsKit::LogEvent("plain");
    const auto entries = JavaJournal::Find(FirebaseAnalyticsKit::JournalName, "LogEvent");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].args, (std::vector<JavaValue>{std::string("spend"), std::string("value"), 12.5,
                                                       std::string("item"), std::string("gem")}));
    EXPECT_EQ(entries[1].args, (std::vector<JavaValue>{std::string("plain")}));
}

TEST_F(MeasurementKitsTest, TheInstanceIdComesOnAKitThreadOrFails) {
    const std::optional<std::string> cases[] = {std::string(FirebaseAnalyticsKit::DefaultInstanceId),
                                                std::string("scripted"), std::nullopt};
    for (const auto& scripted : cases) {
        // The first case scripts nothing and so reads the built-in id. It has to come first,
        // before a scripted answer replaces that default.
        if (scripted && *scripted == "scripted") FirebaseAnalyticsKit::ScriptInstanceId(scripted);
        if (!scripted) FirebaseAnalyticsKit::ScriptInstanceId(std::nullopt);
        // Two levels tell "not called yet" (outer empty) from "called without an id" (inner
        // empty). Assigning an empty id still engages the outer one, which is what the third case
        // relies on.
        std::optional<std::optional<std::string>> answer;
        std::string thread;
        // The callback writes to locals of this iteration by reference, so the iteration must not
        // end before WaitIdle has returned.
        FirebaseAnalyticsKit::GetAnalyticsInstanceIdAsync([&](std::optional<std::string> id) {
            answer = id;
            thread = android::ThreadLabel();
        });
        ASSERT_TRUE(android::JavaThreads::WaitIdle());
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, scripted);
        EXPECT_EQ(thread.rfind("kit-", 0), 0u) << thread;
    }
}

}  // namespace
