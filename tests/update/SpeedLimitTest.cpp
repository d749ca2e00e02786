#include <future>
#include <limits>

#include "update/DownloadHandler.h"
#include "update/DownloadInfoFactory.h"
#include "update/HttpFacade.h"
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

using FrameWork::HttpDownLoad::DownloadHandler;
using FrameWork::HttpDownLoad::DownloadInfo;
using FrameWork::HttpDownLoad::DownloadInfoFactory;
using FrameWork::HttpDownLoad::HttpFacade;

// One file download from the loopback server on a thread of its own, its
// body's MD5 right, so it ends only when the whole body is in.
class LimitedDownload {
public:
    LimitedDownload(LoopbackHttpServer& server, const std::string& dir, size_t size) {
        const std::string body = LoopbackHttpServer::RandomBody(size, 5);
        const std::string path = "/limited" + std::to_string(size);
        server.Serve(path, body);
        record = DownloadInfoFactory::GetDownloadInfoFile(server.Url(path), dir + path);
        record->MD5 = LoopbackHttpServer::Md5Hex(body);
        m_run = std::async(std::launch::async, [this] {
            try {
                HttpFacade::DownloadFileAsync(std::shared_ptr<DownloadInfo>(record), m_handle);
            } catch (...) {
            }
        });
    }
    ~LimitedDownload() {
        m_handle->Cancel();
        m_run.wait();
    }
    // Bytes received in `window` from the first byte on, over the time taken.
    double RateOver(std::chrono::duration<double> window) {
        while (record->DownloadedLength == 0) std::this_thread::sleep_for(100us);
        const auto first = static_cast<int64_t>(record->DownloadedLength.load());
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(window);
        const auto last = static_cast<int64_t>(record->DownloadedLength.load());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return static_cast<double>(last - first) / seconds;
    }
    bool WaitEnd(std::chrono::seconds timeout) {
        return m_run.wait_for(timeout) == std::future_status::ready;
    }

    std::shared_ptr<FrameWork::HttpDownLoad::DownloadInfoFile> record;

private:
    std::shared_ptr<DownloadHandler> m_handle = std::make_shared<DownloadHandler>();
    std::future<void> m_run;
};

// A loopback link outruns either limit by far, so what arrives is what the
// gate lets through. Before a sample paid only for the time the gate was
// open, short blocks earned a budget again and 2 MiB/s ran 14-22% over; a
// whole body arrived within one sample at 256 KiB/s. The window is long, so
// a sampler woken late on a loaded machine moves the rate by little.
TEST_F(SpeedLimitTest, ALongDownloadHoldsTheLimitWithinTenPercentOverTenSeconds) {
    for (int32_t limit : {2097152, 262144}) {
        SCOPED_TRACE(limit);
        DownloadConfig::SpeedLimit = limit;
        LimitedDownload download(server, dir, static_cast<size_t>(limit) * 14);
        const double rate = download.RateOver(10s);
        EXPECT_NEAR(rate / limit, 1.0, 0.1) << rate << " B/s";
        EXPECT_FALSE(download.record->DownloadComplete());
    }
}

TEST_F(SpeedLimitTest, ABodyNeverArrivesFasterThanTheLimit) {
    DownloadConfig::SpeedLimit = 262144;
    const auto start = std::chrono::steady_clock::now();
    {
        LimitedDownload download(server, dir, 512 * 1024);
        ASSERT_TRUE(download.WaitEnd(30s));
        EXPECT_TRUE(download.record->DownloadComplete());
    }
    // Two seconds at the limit; what passes before the first sample closes
    // the gate is one sample's budget and one chunk, under 7 KiB.
    EXPECT_GT(MsSince(start), 1900.0);
}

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
    // takes each report in a sample of its own (two together would exceed
    // it): a sampler over 100 ms late was seen under the thread checker.
    for (int32_t bytes : {1, 4096, 20000, 20971}) {
        DownloadHost::ReceiveReporter(bytes);
        std::this_thread::sleep_for(300ms);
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
