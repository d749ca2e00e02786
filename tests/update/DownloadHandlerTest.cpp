/*
 * Checks pausing, resuming, cancelling and disposing of a download through its handler. The
 * HandlerTest cases run a slow loopback download on a second thread, wait until enough bytes have
 * arrived, act on the handler from the test thread and then take the outcome from the future,
 * which rethrows what the download threw. Drain comes before states is read, because the reports
 * are delivered there. The DownloadHandlerAlone cases need no server and look at the cancellation
 * source made on first use, the speed limit and the cancelling of all live sources.
 */
#include <future>
#include <set>

#include "update/DownloadCallback.h"
#include "update/DownloadHandler.h"
#include "update/DownloadInfoFactory.h"
#include "update/HttpFacade.h"
#include "update/OperationCanceledError.h"
#include "update/UpdateFixture.h"

namespace updatetest {
namespace {

using namespace FrameWork::HttpDownLoad;

// A file download of a trickled body on its own thread, so the test can
// pause, resume and cancel it from the outside.
class HandlerTest : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        DownloadConfig::SpeedLimit = 0;
        body = LoopbackHttpServer::RandomBody(400 * 1024, 21);
        // 8192 bytes every 5 ms cut the 409600-byte body into 50 pieces, about 250 ms, which
        // leaves time to act while it is in flight.
        HttpBehaviour trickle;
        trickle.trickleBytes = 8192;
        trickle.trickleDelayMs = 5;
        server.Serve("/slow.bin", body, trickle);
        record = DownloadInfoFactory::GetDownloadInfoFile(server.Url("/slow.bin"), dir + "/out/slow.bin");
        record->MD5 = LoopbackHttpServer::Md5Hex(body);
        callback = std::make_shared<DownloadCallback>(
            [this](bool s, const std::shared_ptr<DownloadInfo>&) { states.push_back(s); }, nullptr);
    }
    void Start() {
        result = std::async(std::launch::async,
                            [this] { HttpFacade::DownloadFileAsync(record, callback, handler, nullptr); });
    }
    // Waits until the received count stops moving for `quiet`.
    uint64_t WaitStill(std::chrono::milliseconds quiet = 150ms) {
        // Returns once the count has stood still for the whole of quiet; each change restarts the
        // span. The default 150 ms is far above the 5 ms between pieces, so a gap in the trickle
        // does not pass for a pause.
        uint64_t last = record->DownloadedLength;
        auto since = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - since < quiet) {
            std::this_thread::sleep_for(5ms);
            const uint64_t now = record->DownloadedLength;
            if (now != last) {
                last = now;
                since = std::chrono::steady_clock::now();
            }
        }
        return last;
    }
    void WaitFor(uint64_t bytes) {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (record->DownloadedLength < bytes && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(1ms);
    }

    std::string body;
    std::shared_ptr<DownloadInfoFile> record;
    std::shared_ptr<DownloadHandler> handler = std::make_shared<DownloadHandler>();
    std::shared_ptr<DownloadCallback> callback;
    std::vector<bool> states;
    // Declared last, so it is destroyed first: the future of std::async waits for its thread,
    // which still uses the other members.
    std::future<void> result;
};

TEST_F(HandlerTest, StopHaltsTheBytesAndLiftsTheGateAndResumeFinishes) {
    Start();
    WaitFor(64 * 1024);
    DownloadHost::SpeedBlockState(true);
    handler->Stop();
    EXPECT_FALSE(DownloadHost::SpeedBlockState());
    EXPECT_TRUE(DownloadHost::DownloadSpeedLimitSlim()->IsSet());
    // Bytes already on their way may still be counted after Stop, so the reference value is taken
    // once the count is still.
    const uint64_t paused = WaitStill();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(record->DownloadedLength.load(), paused);
    EXPECT_LT(paused, body.size());
    handler->Resume();
    result.get();
    Drain();
    EXPECT_EQ(states, std::vector<bool>{true});
    EXPECT_EQ(ReadAll(*record->FilePath), body);
}

TEST_F(HandlerTest, CancelWhilePausedWakesTheWorkerWithoutAReportOrAFile) {
    Start();
    WaitFor(32 * 1024);
    handler->Stop();
    WaitStill();
    const auto start = std::chrono::steady_clock::now();
    handler->Cancel();
    EXPECT_THROW(result.get(), OperationCanceledError);
    EXPECT_LT(MsSince(start), 1000);
    Drain();
    EXPECT_TRUE(states.empty());
    EXPECT_TRUE(FilesIn(dir + "/out").empty());
    // Final: nothing undoes a cancel, and waits never block again.
    handler->Resume();
    handler->Stop();
    EXPECT_TRUE(handler->IsCancellationRequested());
    // Stop was called after the cancel; if it took effect, this wait would hang the test.
    handler->WaitOne();
}

TEST_F(HandlerTest, CancelAbortsATransferBlockedInARead) {
    HttpBehaviour stall;
    // The server goes silent for 20 s after 4096 bytes, so ending within a second shows that the
    // cancel interrupts the read.
    stall.stallAfter = 4096;
    stall.stallMs = 20000;
    server.Serve("/slow.bin", body, stall);
    Start();
    WaitFor(4096);
    std::this_thread::sleep_for(50ms);
    const auto start = std::chrono::steady_clock::now();
    handler->Cancel();
    EXPECT_THROW(result.get(), OperationCanceledError);
    EXPECT_LT(MsSince(start), 1000);
    EXPECT_TRUE(FilesIn(dir + "/out").empty());
}

TEST_F(HandlerTest, DisposeWakesAPausedWorker) {
    Start();
    WaitFor(32 * 1024);
    handler->Stop();
    WaitStill();
    const size_t live = DownloadHost::LiveCancelTokenCount();
    handler->Dispose();
    EXPECT_EQ(DownloadHost::LiveCancelTokenCount(), live - 1);
    // Dispose lets the paused worker go on without cancelling it: the download completes and
    // reports true.
    result.get();
    Drain();
    EXPECT_EQ(states, std::vector<bool>{true});
}

TEST(DownloadHandlerAlone, SourceAndEventAreMadeOnceUnderRacingFirstUse) {
    for (int round = 0; round < 50; ++round) {
        auto handler = std::make_shared<DownloadHandler>();
        const size_t before = DownloadHost::LiveCancelTokenCount();
        std::vector<std::shared_ptr<CancellationTokenSource>> seen(8);
        std::vector<std::thread> threads;
        // The flag holds the threads back until all are created, so that their first uses
        // coincide; each thread writes only its own slot of seen.
        std::atomic<bool> go{false};
        for (size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([&, i] {
                while (!go) std::this_thread::yield();
                handler->WaitOne();
                seen[i] = handler->CancellationToken();
            });
        go = true;
        for (auto& t : threads) t.join();
        EXPECT_EQ(std::set<std::shared_ptr<CancellationTokenSource>>(seen.begin(), seen.end()).size(), 1u);
        EXPECT_EQ(DownloadHost::LiveCancelTokenCount(), before + 1);
        handler->Dispose();
        EXPECT_EQ(DownloadHost::LiveCancelTokenCount(), before);
    }
}

TEST(DownloadHandlerAlone, SpeedLimitFallsBackToTheGlobalSetting) {
    DownloadConfig::Restore();
    DownloadHandler handler;
    EXPECT_EQ(handler.SpeedLimit(), 2097152.0f);
    handler.SetSpeedLimit(1000.5f);
    EXPECT_EQ(handler.SpeedLimit(), 1000.5f);
}

TEST(DownloadHandlerAlone, CancelAllTaskCancelsEveryLiveSourceOnce) {
    auto a = std::make_shared<DownloadHandler>();
    auto b = std::make_shared<DownloadHandler>();
    // a has an untouched source and b one already cancelled; after the call neither counts as
    // live.
    a->CancellationToken();
    b->Cancel();
    DownloadHost::CancelAllTask();
    EXPECT_TRUE(a->IsCancellationRequested());
    EXPECT_TRUE(b->IsCancellationRequested());
    EXPECT_EQ(DownloadHost::LiveCancelTokenCount(), 0u);
}

}  // namespace
}  // namespace updatetest
