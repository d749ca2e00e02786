#include <future>
#include <limits>

#include "update/UpdateFixture.h"

namespace updatetest {
namespace {

// Watches the gate from a thread of its own and notes when it closed and
// when it opened again.
class GateWatch {
public:
    GateWatch() {
        m_thread = std::thread([this] {
            bool closed = false;
            while (!m_stop) {
                const bool blocked = !DownloadHost::DownloadSpeedLimitSlim()->IsSet();
                const auto now = std::chrono::steady_clock::now();
                if (blocked && !closed) m_closedAt = now, ++m_closures;
                if (!blocked && closed) m_openedAt = now;
                closed = blocked;
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        });
    }
    ~GateWatch() { Stop(); }
    void Stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }
    int Closures() const { return m_closures; }
    double ClosedMs() const {
        return std::chrono::duration<double, std::milli>(m_openedAt - m_closedAt).count();
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_closures{0};
    std::chrono::steady_clock::time_point m_closedAt{}, m_openedAt{};
    std::thread m_thread;
};

using SpeedLimitTest = UpdateTest;

TEST_F(SpeedLimitTest, OneSampleOver65536BytesClosesTheGateForAbout21Ms) {
    GateWatch watch;
    DownloadHost::ReceiveReporter(65536);
    // Wait for the gate to close and then to open again; a loaded machine
    // may run the sampler (and the watch) late.
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (watch.Closures() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    while (!DownloadHost::DownloadSpeedLimitSlim()->IsSet() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(5ms);
    watch.Stop();
    ASSERT_EQ(watch.Closures(), 1);
    // (65536 - 20971.52) / 2097152 s = 21.25 ms; the upper bound leaves room
    // for a scheduler that wakes the sampler late (a quarter of a second was
    // seen on a loaded machine), the lower one for a watch that sees the
    // closing a few milliseconds late (still more than the 10 ms of one
    // sample).
    EXPECT_GT(watch.ClosedMs(), 15.0);
    EXPECT_LT(watch.ClosedMs(), 600.0);
    EXPECT_TRUE(DownloadHost::DownloadSpeedLimitSlim()->IsSet());
}

TEST_F(SpeedLimitTest, WithinTheBudgetTheGateNeverCloses) {
    GateWatch watch;
    // Far enough apart that a sampler woken late on a loaded machine still
    // takes each report in a sample of its own (two together would exceed it).
    for (int32_t bytes : {1, 4096, 20000, 20971}) {
        DownloadHost::ReceiveReporter(bytes);
        std::this_thread::sleep_for(100ms);
    }
    watch.Stop();
    EXPECT_EQ(watch.Closures(), 0);
}

TEST_F(SpeedLimitTest, UnlimitedSamplesStillEmptyTheCollector) {
    DownloadConfig::SpeedLimit = 0;
    GateWatch watch;
    // Far more than 2 GiB: the collector neither overflows nor keeps it.
    for (int i = 0; i < 3; ++i) DownloadHost::ReceiveReporter(std::numeric_limits<int32_t>::max());
    // Long enough for a sampler woken late to take a sample while unlimited.
    std::this_thread::sleep_for(200ms);
    DownloadConfig::SpeedLimit = 2097152;
    std::this_thread::sleep_for(40ms);
    watch.Stop();
    EXPECT_EQ(watch.Closures(), 0);
}

TEST_F(SpeedLimitTest, ResetAndDisposeOpenTheGateForThoseWaiting) {
    for (auto reopen : {+[] { DownloadHost::ResetTimer(); }, +[] { DownloadHost::SpeedLimitDispose(); }}) {
        DownloadHost::SpeedBlockState(true);
        auto waiter = std::async(std::launch::async, [] { DownloadHost::RestrictSpeed(); });
        EXPECT_EQ(waiter.wait_for(50ms), std::future_status::timeout);
        reopen();
        EXPECT_EQ(waiter.wait_for(2s), std::future_status::ready);
        EXPECT_FALSE(DownloadHost::SpeedBlockState());
    }
}

TEST_F(SpeedLimitTest, ALongerSampleIntervalWidensTheBudget) {
    DownloadHost::SetSampleInterval(100);
    GateWatch watch;
    // 65536 bytes in a 100 ms sample stay within its 209715-byte budget.
    DownloadHost::ReceiveReporter(65536);
    std::this_thread::sleep_for(250ms);
    watch.Stop();
    EXPECT_EQ(watch.Closures(), 0);
    EXPECT_EQ(DownloadConfig::SpeedSampleInterval.load(), 100);
}

}  // namespace
}  // namespace updatetest
