/*
 * Checks how a list of downloads is spread over worker threads and how its results come back, and
 * then the check of single files against the bundle registry. In the ListTest cases Records
 * prepares served files with matching registry entries, Run beats the lists and drains the queue
 * like a frame loop, and ListReports collects file ends, progress and the final state. The
 * server's behaviour is varied to provoke retries, cuts, failures and cancelling. The CheckerTest
 * cases turn to DownloadCheckAssetBundle, where the registry's content decides whether a download
 * through HttpFacade succeeds.
 */
#include <fstream>
#include <set>

#include "framework/LogCapture.h"
#include "update/DownloadCallback.h"
#include "update/DownloadCheckAssetBundle.h"
#include "update/DownloadHandler.h"
#include "update/DownloadInfoFactory.h"
#include "update/DownloadListCallback.h"
#include "update/DownloaderList.h"
#include "update/HttpFacade.h"
#include "update/UpdateFixture.h"

namespace updatetest {
namespace {

using namespace FrameWork::HttpDownLoad;

// Everything a list reported, in the order the main thread saw it.
struct ListReports {
    std::vector<std::string> events;  // "end <url> <state>", "task <state>"
    std::vector<uint64_t> progress;
    int fileEnds = 0;
    // Number of file ends seen when the final true arrived; -1 while no true has come. A value
    // below the number of files means the list spoke too early.
    int fileEndsAtTrue = -1;
    std::optional<bool> task;
    // The callbacks hold this object's address, so it must stay in place and outlive the list's
    // reports. Tests with many lists therefore size their vector once and do not grow it.
    std::shared_ptr<DownloadListCallback> Callback() {
        return std::make_shared<DownloadListCallback>(
            [this](bool s, const std::shared_ptr<DownloadInfo>& info) {
                ++fileEnds;
                events.push_back("end " + (info ? info->Url : std::string("?")) + " " +
                                 (s ? "true" : "false"));
            },
            [this](uint64_t n, uint64_t) { progress.push_back(n); },
            [this](bool s) {
                if (s) fileEndsAtTrue = fileEnds;
                task = s;
                events.push_back(std::string("task ") + (s ? "true" : "false"));
            });
    }
};

std::vector<std::string> ThreadNames() {
    std::vector<std::string> names;
    // Linux lists the threads of the process here; comm holds the kernel's name for a thread, cut
    // to 15 characters. A thread that ends between listing and reading yields an empty name, which
    // matches nothing sought.
    for (auto& e : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(e.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names.push_back(name);
    }
    return names;
}

class ListTest : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        DownloadConfig::SpeedLimit = 0;
    }
    // `count` records of one body under /<tag>/<i>.
    std::vector<std::shared_ptr<DownloadInfo>> Records(const std::string& tag, int count,
                                                       const std::string& body,
                                                       HttpBehaviour behaviour = {}) {
        // Each record needs three matching parts: the served body, its MD5 and a registry entry
        // under TrimmedPath. For tag "five" and i = 0 the path is "/five/0" and TrimmedPath is
        // "five/0". Tests that want a failure replace the served behaviour afterwards, so the
        // registry still expects the right body.
        std::vector<std::shared_ptr<DownloadInfo>> records;
        for (int i = 0; i < count; ++i) {
            const std::string path = "/" + tag + "/" + std::to_string(i);
            server.Serve(path, body, behaviour);
            auto record = DownloadInfoFactory::GetDownloadInfoFile(server.Url(path), dir + "/out" + path);
            record->MD5 = LoopbackHttpServer::Md5Hex(body);
            record->TrimmedPath = path.substr(1);
            RegisterBundle(record->TrimmedPath, body);
            records.push_back(record);
        }
        return records;
    }
    // Beats and drains the lists, as the host's frames would, until all have
    // ended and their reports arrived.
    bool Run(const std::vector<std::shared_ptr<DownloaderList>>& lists, const std::function<bool()>& done,
             const std::function<void()>& eachFrame = {}) {
        // The 120 s limit turns a list that never ends into a false answer instead of a hang. One
        // pass is a frame: the beat, the test's own step, a short sleep, then the drain that
        // delivers reports, and only then the question whether it is done.
        const auto end = std::chrono::steady_clock::now() + 120s;
        while (std::chrono::steady_clock::now() < end) {
            for (auto& list : lists) list->ThreadHeartbeat();
            if (eachFrame) eachFrame();
            std::this_thread::sleep_for(1ms);
            Drain();
            if (done()) return true;
        }
        return false;
    }
};

TEST_F(ListTest, FiveRecordsAtParallelTwoRunOnTwoNamedWorkersAndEndWithTrueLast) {
    HttpBehaviour slow;
    // At 4096 bytes every 5 ms a 48 KiB file takes about 60 ms, so both workers are busy for
    // several frames and their names can be collected.
    slow.trickleBytes = 4096;
    slow.trickleDelayMs = 5;
    auto records = Records("five", 5, LoopbackHttpServer::RandomBody(48 * 1024, 41), slow);
    ListReports reports;
    auto list =
        std::make_shared<DownloaderList>(records, reports.Callback(), std::make_shared<DownloadHandler>(), 2);
    std::set<std::string> names;
    bool shortNameSeen = false;
    ASSERT_TRUE(Run(
        {list}, [&] { return reports.task.has_value(); },
        [&] {
            for (auto& n : list->WorkerNames()) names.insert(n);
            // "DownloadList Wo" is the first 15 characters of "DownloadList Worker Thread #0",
            // which is what the kernel keeps.
            for (auto& n : ThreadNames()) shortNameSeen |= n == "DownloadList Wo";
        }));
    EXPECT_EQ(*reports.task, true);
    EXPECT_LE(server.PeakInFlight(), 2);
    EXPECT_EQ(names,
              (std::set<std::string>{"DownloadList Worker Thread #0", "DownloadList Worker Thread #1"}));
    EXPECT_TRUE(shortNameSeen);
    ASSERT_EQ(reports.events.size(), 6u);
    EXPECT_EQ(reports.events.back(), "task true");
    EXPECT_EQ(reports.events[4].rfind("end ", 0), 0u);
    EXPECT_EQ(reports.fileEndsAtTrue, 5);
    EXPECT_TRUE(std::is_sorted(reports.progress.begin(), reports.progress.end()));
    // Progress counts the finished files plus the reporting file's bytes, so
    // with two files in flight the last report may miss the other one.
    EXPECT_GE(reports.progress.back(), 4u * 48 * 1024);
    EXPECT_LE(reports.progress.back(), 5u * 48 * 1024);
    EXPECT_EQ(FilesIn(dir + "/out/five").size(), 5u);
}

TEST_F(ListTest, ManyListsNeverReportTrueBeforeEveryFileEnded) {
    // 200 lists of 20 files, with up to two workers each, give a race between the last file's end
    // and the final report many chances to show.
    constexpr int kLists = 200, kFiles = 20;
    const std::string body = LoopbackHttpServer::RandomBody(512, 42);
    std::vector<ListReports> reports(kLists);
    std::vector<std::shared_ptr<DownloaderList>> lists;
    for (int l = 0; l < kLists; ++l)
        lists.push_back(std::make_shared<DownloaderList>(Records("m" + std::to_string(l), kFiles, body),
                                                         reports[l].Callback(), nullptr, 2,
                                                         "List " + std::to_string(l)));
    ASSERT_TRUE(Run(lists, [&] {
        return std::all_of(reports.begin(), reports.end(), [](auto& r) { return r.task.has_value(); });
    }));
    for (int l = 0; l < kLists; ++l) {
        SCOPED_TRACE(l);
        EXPECT_EQ(*reports[l].task, true);
        EXPECT_EQ(reports[l].fileEndsAtTrue, kFiles);
    }
}

TEST_F(ListTest, DisposingListsMidwayStopsThemWithoutAnotherReport) {
    HttpBehaviour slow;
    // A 32 KiB file takes about 160 ms at 2048 bytes per 10 ms, while the ten frames last about 50
    // ms, so the disposal meets files in flight.
    slow.trickleBytes = 2048;
    slow.trickleDelayMs = 10;
    const std::string body = LoopbackHttpServer::RandomBody(32 * 1024, 43);
    std::vector<ListReports> reports(30);
    std::vector<std::shared_ptr<DownloaderList>> lists;
    for (int l = 0; l < 30; ++l)
        lists.push_back(std::make_shared<DownloaderList>(Records("d" + std::to_string(l), 6, body, slow),
                                                         reports[l].Callback(), nullptr, 3));
    for (int frame = 0; frame < 10; ++frame) {
        for (auto& list : lists) list->ThreadHeartbeat();
        std::this_thread::sleep_for(5ms);
        Drain();
    }
    auto count = [&] {
        size_t n = 0;
        for (auto& r : reports) n += r.events.size() + r.progress.size();
        return n;
    };
    for (auto& list : lists) list->Dispose();
    // What was posted before the disposal still arrives; nothing after it.
    Drain();
    const size_t before = count();
    // Releasing the lists and joining the retired workers ends the threads that could still post;
    // the sleep and the second drain would bring any late report into the count.
    lists.clear();
    DownloadWorker::JoinRetired();
    std::this_thread::sleep_for(50ms);
    Drain();
    const size_t after = count();
    EXPECT_EQ(after, before);
}

TEST_F(ListTest, AFailingFileEndsTheListAndNoUnstartedRecordIsAskedFor) {
    DownloadConfig::RetryCount = 2;
    const std::string body = LoopbackHttpServer::RandomBody(4096, 44);
    auto records = Records("fail", 5, body);
    HttpBehaviour corrupt;
    corrupt.corrupt = true;
    // Replaces the behaviour of record 1 only: its body no longer matches the MD5, so each attempt
    // fails. With one worker the order is fixed: 0 succeeds, 1 fails after two requests, and 2 to
    // 4 are not asked for.
    server.Serve("/fail/1", body, corrupt);
    ListReports reports;
    auto list = std::make_shared<DownloaderList>(records, reports.Callback(), nullptr, 1);
    ASSERT_TRUE(Run({list}, [&] { return reports.task.has_value(); }));
    EXPECT_EQ(reports.events,
              (std::vector<std::string>{"end " + server.Url("/fail/0") + " true",
                                        "end " + server.Url("/fail/1") + " false", "task false"}));
    // RetryCount is the total of attempts, the first included.
    EXPECT_EQ(server.RequestCount("/fail/1"), 2u);
    for (int i = 2; i < 5; ++i) EXPECT_EQ(server.RequestCount("/fail/" + std::to_string(i)), 0u);
}

TEST_F(ListTest, FilesHeldByOtherWorkersFinishWithTheirRetriesAfterTheListFailed) {
    DownloadConfig::RetryCount = 3;
    const std::string body = LoopbackHttpServer::RandomBody(64 * 1024, 45);
    HttpBehaviour slowAndCut;
    slowAndCut.onlyFirst = 1;
    slowAndCut.closeAfter = 16 * 1024;
    // The late header keeps one worker on /held/0 while the other meets the 404. Only the first
    // request is cut after 16 KiB, so the retry succeeds.
    slowAndCut.headerDelayMs = 150;
    auto records = Records("held", 1, body, slowAndCut);
    auto failing = Records("held-bad", 3, body);
    HttpBehaviour missing;
    missing.status = 404;
    server.Serve("/held-bad/0", body, missing);
    records.insert(records.end(), failing.begin(), failing.end());
    ListReports reports;
    auto list = std::make_shared<DownloaderList>(records, reports.Callback(), nullptr, 2);
    // Waits for three events instead of the final state, since the held file reports its end after
    // "task false".
    ASSERT_TRUE(Run({list}, [&] { return reports.events.size() >= 3; }));
    EXPECT_EQ(reports.events,
              (std::vector<std::string>{"end " + server.Url("/held-bad/0") + " false", "task false",
                                        "end " + server.Url("/held/0") + " true"}));
    EXPECT_EQ(server.RequestCount("/held/0"), 2u);
    EXPECT_EQ(server.RequestCount("/held-bad/1"), 0u);
    EXPECT_EQ(server.RequestCount("/held-bad/2"), 0u);
}

TEST_F(ListTest, ListsThatEndAtOnceOrWithoutWorkers) {
    {
        ListReports reports;
        DownloaderList empty({}, reports.Callback(), nullptr, 4);
        // The constructor already ends an empty list, but the report is posted and arrives only
        // with the drain.
        EXPECT_TRUE(empty.TaskOver());
        EXPECT_FALSE(reports.task);
        Drain();
        EXPECT_EQ(reports.task, true);
    }
    {
        testsupport::LogCapture log;
        ListReports reports;
        auto list = std::make_shared<DownloaderList>(Records("zero", 2, "z"), reports.Callback(), nullptr, 0);
        EXPECT_EQ(list->ParallelNum(), 1);
        EXPECT_TRUE(log.Contains("parallel limit 0 taken as 1"));
        ASSERT_TRUE(Run({list}, [&] { return reports.task.has_value(); }));
        EXPECT_EQ(reports.task, true);
    }
    {
        ListReports reports;
        auto list = std::make_shared<DownloaderList>(Records("one", 1, "o"), reports.Callback(), nullptr, 4,
                                                     "Bundles");
        list->ThreadHeartbeat();
        // A limit of 4 with one record still starts one worker; the last constructor argument
        // replaces the default start of the worker name.
        EXPECT_EQ(list->WorkerNames(), std::vector<std::string>{"Bundles #0"});
        ASSERT_TRUE(Run({list}, [&] { return reports.task.has_value(); }));
    }
}

TEST_F(ListTest, TwoRecordsOfOneUrlAtOnceEndTheListWithFalse) {
    HttpBehaviour slow;
    slow.headerDelayMs = 200;
    const std::string body = "same";
    auto records = Records("same", 1, body, slow);
    // A second record with the same URL but another target file. The 200 ms header delay keeps the
    // first request open while the second worker starts on the twin.
    auto twin = DownloadInfoFactory::GetDownloadInfoFile(records[0]->Url, dir + "/out/twin");
    twin->MD5 = LoopbackHttpServer::Md5Hex(body);
    twin->TrimmedPath = "same/0";
    records.push_back(twin);
    ListReports reports;
    auto list = std::make_shared<DownloaderList>(records, reports.Callback(), nullptr, 2);
    ASSERT_TRUE(Run({list}, [&] { return reports.task.has_value(); }));
    EXPECT_EQ(reports.task, false);
}

TEST_F(ListTest, ProgressNeverGoesBackWhenAFileStartsOver) {
    const std::string body = LoopbackHttpServer::RandomBody(128 * 1024, 46);
    HttpBehaviour cut;
    cut.onlyFirst = 1;
    // The first attempt delivers 96 of 128 KiB and the file starts over. Its own count drops back,
    // yet the reported sum must not; it ends at 2 * 131072 = 262144.
    cut.closeAfter = 96 * 1024;
    auto records = Records("again", 1, body, cut);
    auto more = Records("again-ok", 1, body);
    records.insert(records.end(), more.begin(), more.end());
    ListReports reports;
    auto list = std::make_shared<DownloaderList>(records, reports.Callback(), nullptr, 1);
    ASSERT_TRUE(Run({list}, [&] { return reports.task.has_value(); }));
    EXPECT_EQ(reports.task, true);
    EXPECT_TRUE(std::is_sorted(reports.progress.begin(), reports.progress.end()));
    EXPECT_EQ(reports.progress.back(), 2u * 128 * 1024);
}

TEST_F(ListTest, CancellingTheHandleEndsTheListWithFalse) {
    HttpBehaviour slow;
    slow.trickleBytes = 1024;
    slow.trickleDelayMs = 10;
    auto records = Records("cancel", 3, LoopbackHttpServer::RandomBody(64 * 1024, 47), slow);
    testsupport::LogCapture log;
    ListReports reports;
    auto handle = std::make_shared<DownloadHandler>();
    auto list = std::make_shared<DownloaderList>(records, reports.Callback(), handle, 2);
    int frames = 0;
    ASSERT_TRUE(Run(
        {list}, [&] { return reports.task.has_value(); },
        [&] {
            // Frame 20 comes early: a 64 KiB file needs about 640 ms at this trickle, so the
            // workers are still transferring.
            if (++frames == 20) handle->Cancel();
        }));
    EXPECT_EQ(reports.task, false);
    EXPECT_TRUE(log.Contains("task canceled."));
    // The first worker to see the cancel reports; the other may still be
    // removing its partial file, so the files are looked at once the list
    // is disposed (as the host does with an ended list) and its workers
    // have left.
    list->Dispose();
    DownloadWorker::JoinRetired();
    EXPECT_TRUE(FilesIn(dir + "/out/cancel").empty());
}

}  // namespace
}  // namespace updatetest

namespace updatetest {
namespace {

using namespace FrameWork::HttpDownLoad;

class CheckerTest : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        DownloadConfig::SpeedLimit = 0;
        DownloadConfig::RetryCount = 3;
    }
    // Unlike Records in the list tests, this registers no bundle; a test calls RegisterBundle
    // itself or leaves the bundle unknown.
    std::shared_ptr<DownloadInfoFile> Record(const std::string& name, const std::string& body) {
        server.Serve("/" + name, body);
        auto record = DownloadInfoFactory::GetDownloadInfoFile(server.Url("/" + name), dir + "/out/" + name);
        record->MD5 = LoopbackHttpServer::Md5Hex(body);
        record->TrimmedPath = name;
        return record;
    }
    // Downloads one record on the calling thread; the drain delivers the reports before the local
    // states goes out of scope. Expects exactly one final report and returns its value, or false
    // if none came.
    bool Run(const std::shared_ptr<DownloadInfoFile>& record, std::vector<uint64_t>* progress = nullptr) {
        std::vector<bool> states;
        auto callback = std::make_shared<DownloadCallback>(
            [&](bool s, const std::shared_ptr<DownloadInfo>&) { states.push_back(s); },
            [&](uint64_t n, uint64_t) {
                if (progress) progress->push_back(n);
            });
        HttpFacade::DownloadFileAsync(record, callback, nullptr,
                                      std::make_shared<DownloadCheckAssetBundle>());
        Drain();
        EXPECT_EQ(states.size(), 1u);
        return !states.empty() && states[0];
    }
};

TEST_F(CheckerTest, TheRegistryRecordDecidesLengthAndPresence) {
    const std::string body = LoopbackHttpServer::RandomBody(10000, 71);
    // Unknown bundle: no attempt may use its answer.
    EXPECT_FALSE(Run(Record("unknown", body)));
    // Three requests are the RetryCount set in SetUp: a failed check uses up an attempt like a
    // failed transfer.
    EXPECT_EQ(server.RequestCount("/unknown"), 3u);
    // The server declares another length than the record's size.
    RegisterBundle("short", body.substr(0, 9000));
    EXPECT_FALSE(Run(Record("short", body)));
    EXPECT_EQ(server.RequestCount("/short"), 3u);
    // Known and matching.
    RegisterBundle("fine", body);
    EXPECT_TRUE(Run(Record("fine", body)));
    EXPECT_EQ(ReadAll(dir + "/out/fine"), body);
}

TEST_F(CheckerTest, ABundleAlreadyPresentCompletesWithoutItsBody) {
    const std::string body = LoopbackHttpServer::RandomBody(10000, 72);
    RegisterBundle("present", body);
    // An ofstream does not create folders, so this comes first; the braces around the stream close
    // it, so the content is written out before the download looks for it.
    std::filesystem::create_directories(dir + "/download");
    { std::ofstream(dir + "/download/present", std::ios::binary) << body; }
    std::vector<uint64_t> progress;
    auto record = Record("present", body);
    EXPECT_TRUE(Run(record, &progress));
    // Progress jumps from 0 to the full 10000 because the copy in the download folder is accepted,
    // and nothing is written to the target path.
    EXPECT_EQ(progress, (std::vector<uint64_t>{0, 10000}));
    EXPECT_FALSE(std::filesystem::exists(dir + "/out/present"));
    auto packaged = RegisterBundle("packaged", body);
    packaged->Rounting = FrameWork::RountingType::Local;
    EXPECT_TRUE(Run(Record("packaged", body)));
}

TEST_F(CheckerTest, RecordsOfTheWrongKindAreErrors) {
    DownloadCheckAssetBundle checker;
    DownloadInfoData data("http://h/x");
    // A null record is answered with false, while a record of another type, here a
    // DownloadInfoData, makes both calls throw.
    EXPECT_FALSE(checker.CheckFileCompleted(nullptr));
    EXPECT_FALSE(checker.SetContentLength(nullptr, 5));
    try {
        checker.CheckFileCompleted(&data);
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "check assetBundle: download file info is null.");
    }
    try {
        checker.SetContentLength(&data, 5);
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "CheckRemoteContentLength check assetBundle: download file info is null.");
    }
}

TEST_F(CheckerTest, WorkersReadRecordsWhileTheMainThreadChangesThem) {
    const std::string body = LoopbackHttpServer::RandomBody(2000, 73);
    std::vector<std::shared_ptr<DownloadInfo>> records;
    std::vector<std::shared_ptr<FrameWork::AssetBundleInfo>> infos;
    for (int i = 0; i < 12; ++i) {
        auto r = Record("race" + std::to_string(i), body);
        infos.push_back(RegisterBundle(r->TrimmedPath, body));
        records.push_back(r);
    }
    std::optional<bool> task;
    auto callback = std::make_shared<DownloadListCallback>(nullptr, nullptr, [&](bool s) { task = s; });
    auto list = std::make_shared<DownloaderList>(records, callback, nullptr, 4);
    int round = 0;
    ASSERT_TRUE(DrainUntil([&] {
        list->ThreadHeartbeat();
        // Taken after the heartbeat and released when the predicate returns, so the main thread
        // holds it only for the change. Workers look up these records meanwhile; writing without
        // the lock would race with them.
        auto guard = FrameWork::CatalogueLock::Write();
        for (auto& info : infos) info->PackageVersion = ++round;
        return task.has_value();
    }));
    EXPECT_EQ(task, true);
}

}  // namespace
}  // namespace updatetest
