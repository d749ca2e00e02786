// The bridge's main-thread queue: one action per frame, in append order,
// outside the lock, failures dropped.
#include <stdexcept>
#include <thread>
#include <vector>

#include "KivoBridgeFixture.h"
#include "platform/lua/State.h"

namespace publishertest {
namespace {

class KivoQueueTest : public KivoBridgeFixture {};

TEST_F(KivoQueueTest, OneActionRunsPerFrameInAppendOrderFromAnyThread) {
    auto bridge = KivoSDK::shareInstance();
    driver->PumpFrames(1);  // the frame that runs nothing
    std::vector<int> ran;
    // Three threads, one after the other, all within one frame.
    for (int i = 1; i <= 3; ++i) {
        std::thread t([&ran, i] { KivoSDK::RunInMainThread([&ran, i] { ran.push_back(i); }); });
        t.join();
    }
    EXPECT_EQ(KivoSDK::QueuedCount(), 3u);
    EXPECT_TRUE(ran.empty());
    driver->PumpFrames(1);
    EXPECT_EQ(ran, (std::vector<int>{1}));
    driver->PumpFrames(1);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    driver->PumpFrames(1);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    driver->PumpFrames(1);
    EXPECT_EQ(ran.size(), 3u);
}

TEST_F(KivoQueueTest, AnEmptyActionUsesUpItsFrameAndAPostedActionRunsLater) {
    KivoSDK::shareInstance();
    std::vector<std::string> ran;
    KivoSDK::RunInMainThread(nullptr);
    KivoSDK::RunInMainThread([&] {
        ran.push_back("outer");
        KivoSDK::RunInMainThread([&] { ran.push_back("inner"); });
    });
    driver->PumpFrames(1);
    EXPECT_TRUE(ran.empty());
    driver->PumpFrames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"outer"}));
    driver->PumpFrames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"outer", "inner"}));
}

// A native exception and a script error alike: dropped with at most a debug
// line, no error on the host log, and the next action runs on the next frame.
TEST_F(KivoQueueTest, AFailingActionIsDroppedAndTheNextRunsOnTheNextFrame) {
    KivoSDK::shareInstance();
    luab::State state;
    auto failing = state.DoString("return function() error('script callback failed') end");
    ASSERT_FALSE(failing.empty());
    luab::Ref script = failing[0].AsRef();
    bool after = false;
    KivoSDK::RunInMainThread([] { throw std::runtime_error("native callback failed"); });
    KivoSDK::RunInMainThread([script] { script.Call(); });
    KivoSDK::RunInMainThread([&] { after = true; });
    driver->PumpFrames(2);
    EXPECT_FALSE(after);
    driver->PumpFrames(1);
    EXPECT_TRUE(after);
    EXPECT_EQ(driver->CountLogs(host::LogType::Error), 0u);
    EXPECT_EQ(driver->CountLogs(host::LogType::Exception), 0u);
    for (const auto& line : logs.Lines()) EXPECT_LT(line.level, spdlog::level::warn) << line.text;
}

}  // namespace
}  // namespace publishertest
