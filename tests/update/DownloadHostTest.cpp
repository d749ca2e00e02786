/*
 * Checks the per-frame work of the download host: it looks after the download lists given to it,
 * reports changes of reachability and runs the actions posted to the main thread's queue. The
 * tests pump frames through a driver and observe the effects in their order. The fixture publishes
 * the host as the shared instance and takes it back afterwards, because the instance and the
 * script hook are static and outlive a single test. The last test destroys the host while its list
 * is still downloading.
 */
#include "update/DownloadHandler.h"
#include "update/DownloadInfoFactory.h"
#include "update/DownloadListCallback.h"
#include "update/DownloaderList.h"
#include "update/UpdateFixture.h"

namespace updatetest {
namespace {

using namespace FrameWork::HttpDownLoad;

// A host with the download host on an object, published as the instance.
class DownloadHostTest : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        auto object = driver.Host().CreateObject("App");
        host = object->AddComponent<DownloadHost>();
        DownloadHost::SetInstance(host.get());
    }
    void TearDown() override {
        // The hook is static and may hold references to a test's locals, so it is dropped before
        // the host goes. The host is destroyed here only if the test has not already done so.
        DownloadHost::SetScriptNetworkNotice(nullptr);
        if (host && !host->IsDestroyed()) driver.Host().DestroyImmediate(host->Object());
        DownloadHost::SetInstance(nullptr);
        UpdateTest::TearDown();
    }
    testsupport::HostDriver driver{"download-host"};
    std::shared_ptr<DownloadHost> host;
};

TEST_F(DownloadHostTest, ReachabilityChangesReachListenersThenTheScriptHookOnTheFrameThatSeesThem) {
    std::vector<std::string> calls;
    host->AddNetworkStateChangedListener([&](int before, int now) {
        calls.push_back("native " + std::to_string(before) + "," + std::to_string(now));
    });
    DownloadHost::SetScriptNetworkNotice([&](int before, int now) {
        calls.push_back("script " + std::to_string(before) + "," + std::to_string(now));
    });
    driver.Host().App().reachability = 2;
    // The stored value starts at 0, so the first frame reports (0, current).
    driver.PumpFrames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"native 0,2", "script 0,2"}));
    calls.clear();
    driver.PumpFrames(3);
    EXPECT_TRUE(calls.empty());

    driver.Host().App().reachability = 1;
    driver.PumpFrames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"native 2,1", "script 2,1"}));
    driver.PumpFrames(3);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(host->NetworkReachabilityValue(), 1);
}

TEST_F(DownloadHostTest, AThrowingListenerIsReportedOnceAndTheOthersStillHear) {
    int heard = 0;
    host->AddNetworkStateChangedListener([](int, int) { throw std::runtime_error("listener"); });
    host->AddNetworkStateChangedListener([&](int, int) { ++heard; });
    // One call in three frames: the change counts as reported although a listener threw, otherwise
    // frames two and three would bring it again.
    driver.PumpFrames(3);
    EXPECT_EQ(heard, 1);
}

TEST_F(DownloadHostTest, FrameStepDisposesEndedListsBeatsTheOthersReportsReachabilitySleepsThenDrains) {
    server.Serve("/f", "file body");
    auto ended =
        std::make_shared<DownloaderList>(std::vector<std::shared_ptr<DownloadInfo>>{}, nullptr, nullptr, 1);
    // Without records the list is over as soon as it is made, so the first frame can dispose of
    // it.
    ASSERT_TRUE(ended->TaskOver());
    auto record = DownloadInfoFactory::GetDownloadInfoFile(server.Url("/f"), dir + "/f");
    record->MD5 = LoopbackHttpServer::Md5Hex("file body");
    record->TrimmedPath = "f";
    RegisterBundle("f", "file body");
    auto running = std::make_shared<DownloaderList>(std::vector<std::shared_ptr<DownloadInfo>>{record},
                                                    nullptr, std::make_shared<DownloadHandler>(), 1);
    host->AddDownloadList(ended);
    host->AddDownloadList(running);
    Drain();

    std::vector<std::string> order;
    std::chrono::steady_clock::time_point reachedAt, drainedAt;
    host->AddNetworkStateChangedListener([&](int, int) {
        reachedAt = std::chrono::steady_clock::now();
        // Packs the frame's order into one string: when reachability is reported, the ended list
        // is disposed and the running one already has a worker, which the heartbeat starts.
        order.push_back(std::string("reach") + (ended->Disposed() ? " after dispose" : "") +
                        (running->WorkerNames().empty() ? "" : " after heartbeat"));
    });
    OneThreadSynchronizationContext::Instance().Post([&] {
        drainedAt = std::chrono::steady_clock::now();
        order.push_back("drain");
    });
    driver.PumpFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"reach after dispose after heartbeat", "drain"}));
    const double sleptMs = std::chrono::duration<double, std::milli>(drainedAt - reachedAt).count();
    EXPECT_GE(sleptMs, 1.0);
    EXPECT_EQ(host->DownloadLists().size(), 1u);
    EXPECT_EQ(running->WorkerNames(), std::vector<std::string>{"DownloadList Worker Thread #0"});
    EXPECT_TRUE(driver.PumpUntil([&] { return host->DownloadLists().empty(); }, 500));
}

TEST_F(DownloadHostTest, PostedActionsRunAtTheNextDrainAndThoseTheyPostInTheSameOne) {
    std::vector<int> ran;
    auto& queue = OneThreadSynchronizationContext::Instance();
    queue.Post([&] {
        ran.push_back(1);
        queue.Post([&] { ran.push_back(2); });
    });
    EXPECT_TRUE(ran.empty());
    driver.PumpFrames(1);
    // The action posted from within the first one runs in the same frame, so the drain goes on
    // until the queue is empty instead of stopping at the count it began with.
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST_F(DownloadHostTest, AFailingActionEndsTheDrainAndTheRestRunNextFrame) {
    std::vector<int> ran;
    auto& queue = OneThreadSynchronizationContext::Instance();
    queue.Post([&] { ran.push_back(1); });
    queue.Post([] { throw std::runtime_error("posted action failed"); });
    queue.Post([&] { ran.push_back(3); });
    driver.PumpFrames(1);
    EXPECT_EQ(ran, std::vector<int>{1});
    EXPECT_TRUE(driver.LogContains("posted action failed"));
    // The throwing action has already left the queue; otherwise it would throw again here and 3
    // would not run.
    driver.PumpFrames(1);
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

TEST_F(DownloadHostTest, TeardownMidListCancelsJoinsAndReportsNothingMore) {
    HttpBehaviour slow;
    // 64 KiB at 1024 bytes every 20 ms takes about 1.3 s, so the transfers are still running after
    // a few frames.
    slow.trickleBytes = 1024;
    slow.trickleDelayMs = 20;
    const std::string body = LoopbackHttpServer::RandomBody(64 * 1024, 31);
    server.Serve("/slow", body, slow);
    std::vector<std::shared_ptr<DownloadInfo>> records;
    for (int i = 0; i < 4; ++i) {
        // The query keeps the URLs distinct while one served path answers them; two records of one
        // URL in flight at once would end the list with false.
        auto r = DownloadInfoFactory::GetDownloadInfoFile(server.Url("/slow?" + std::to_string(i)),
                                                          dir + "/t" + std::to_string(i));
        r->MD5 = LoopbackHttpServer::Md5Hex(body);
        r->TrimmedPath = "t" + std::to_string(i);
        RegisterBundle(r->TrimmedPath, body);
        records.push_back(r);
    }
    int reports = 0;
    auto callback = std::make_shared<DownloadListCallback>(
        [&](bool, auto&) { ++reports; }, [&](uint64_t, uint64_t) { ++reports; }, [&](bool) { ++reports; });
    auto handle = std::make_shared<DownloadHandler>();
    host->AddDownloadList(std::make_shared<DownloaderList>(records, callback, handle, 2));
    driver.PumpFrames(5);
    const auto start = std::chrono::steady_clock::now();
    driver.Host().DestroyImmediate(host->Object());
    EXPECT_LT(MsSince(start), 2000);
    EXPECT_TRUE(handle->IsCancellationRequested());
    EXPECT_EQ(FrameWork::HttpDownLoad::DownloadWorker::RetiredCount(), 0u);
    // Reset after the destruction, so only reports that arrive later are counted; the RetiredCount
    // of 0 above shows that no retired worker is left to join.
    reports = 0;
    Drain();
    EXPECT_EQ(reports, 0);
}

}  // namespace
}  // namespace updatetest
