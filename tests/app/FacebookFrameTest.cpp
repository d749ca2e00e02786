// The Facebook kit answers on a frame that pumps it, never inside a call:
// the running system's own frames deliver its answers, and one answer that
// raises costs neither the frame nor the answers after it.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "GameFixture.h"
#include "platform/kits/FacebookKit.h"

namespace apptest {
namespace {

using kits::FacebookKit;
using kits::FacebookLoginResult;

class FacebookFrameTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        FacebookKit::Reset();
        StartAndLogIn();
    }
    void TearDown() override {
        FacebookKit::Reset();
        GameFixture::TearDown();
    }
};

TEST_F(FacebookFrameTest, TheKitsAnswersArriveWithTheNextFrameOfTheRunningSystem) {
    bool initialised = false;
    FacebookKit::Init([&] { initialised = true; });
    EXPECT_FALSE(initialised) << "an answer never comes inside the call";
    Frames(1);
    EXPECT_TRUE(initialised);
    EXPECT_TRUE(FacebookKit::IsInitialized());

    // A log-in's answer carries what the kit was scripted to give.
    FacebookKit::ScriptLogin(FacebookLoginResult{"", false, "{\"granted\":true}", "fb-token"});
    std::optional<std::string> token;
    FacebookKit::LogInWithReadPermissions({"public_profile"}, [&](const FacebookLoginResult* result) {
        token = result && result->accessToken ? *result->accessToken : "none";
    });
    EXPECT_FALSE(token);
    Frames(1);
    EXPECT_EQ(token, "fb-token");
    Frames(2);
    EXPECT_EQ(token, "fb-token") << "each answer comes once";
}

TEST_F(FacebookFrameTest, AnAnswerThatRaisesIsDroppedAndTheFramesGoOn) {
    const size_t exceptions = driver->CountLogs(host::LogType::Exception);
    const size_t errors = driver->CountLogs(host::LogType::Error);
    FacebookKit::Init([] { throw std::runtime_error("the answer's handler failed"); });
    Frames(1);
    EXPECT_EQ(driver->CountLogs(host::LogType::Exception), exceptions);
    EXPECT_EQ(driver->CountLogs(host::LogType::Error), errors);
    bool later = false;
    FacebookKit::Init([&] { later = true; });
    Frames(1);
    EXPECT_TRUE(later);
    EXPECT_TRUE(App()->GameAppInit());
}

}  // namespace
}  // namespace apptest
