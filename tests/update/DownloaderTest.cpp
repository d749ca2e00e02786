/*
 * Runs real downloads against a loopback HTTP server and checks what a caller can observe: the
 * progress and end reports, the bytes on disk or in a buffer, and the requests that reached the
 * server. Most file downloads go through Run, which starts the transfer and then drains the
 * main-thread queue, so that Reports can be read straight afterwards. Data downloads are judged
 * from the returned record instead. Each test sets the static DownloadConfig values and installs
 * the server's behaviour for a path before it starts the transfer, because both are read while the
 * transfer runs.
 */
#include <csignal>
#include <stdexcept>

#include <sys/resource.h>

#include "update/DownloadCallback.h"
#include "update/DownloadInfoFactory.h"
#include "update/DownloaderFile.h"
#include "update/HttpFacade.h"
#include "update/UpdateFixture.h"

namespace updatetest {
namespace {

using namespace FrameWork::HttpDownLoad;

// What one download reported, in the order the main thread saw it.
struct Reports {
    // Running byte counts, not increments: the one-mebibyte test expects the last entry to equal
    // the whole body size.
    std::vector<uint64_t> progress;
    // One entry per end report. Tests compare it with a one-element vector, so a missing report
    // and a second report both fail.
    std::vector<bool> states;
    std::shared_ptr<DownloadCallback> Callback() {
        // Both lambdas capture this, so the Reports object must outlive every queued callback.
        // Tests keep it on the stack and drain before it goes out of scope.
        return std::make_shared<DownloadCallback>(
            [this](bool s, const std::shared_ptr<DownloadInfo>&) { states.push_back(s); },
            [this](uint64_t n, uint64_t) { progress.push_back(n); });
    }
};

class DownloaderTest : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        // Set after the base SetUp, so this value holds at the start of each test whatever the
        // base left there.
        DownloadConfig::SpeedLimit = 0;
    }
    // A file record for `path` on the server with the body's MD5.
    std::shared_ptr<DownloadInfoFile> FileRecord(const std::string& path, const std::string& body) {
        // The path brings its own slash: "/big.bin" is stored at dir + "/out/big.bin", so a
        // listing of "out" shows what the download left behind.
        auto record = DownloadInfoFactory::GetDownloadInfoFile(server.Url(path), dir + "/out" + path);
        // The digest comes from the intended body, not from what the server sends, so a corrupted
        // answer of the right length still mismatches.
        record->MD5 = LoopbackHttpServer::Md5Hex(body);
        return record;
    }
    // The reports are filled by callbacks that wait in the main-thread queue. Checking them before
    // Drain could find them empty.
    void Run(const std::shared_ptr<DownloadInfoFile>& record, Reports& reports) {
        HttpFacade::DownloadFileAsync(record, reports.Callback(), nullptr, nullptr);
        Drain();
    }
};

TEST_F(DownloaderTest, OneMebibyteFileReportsRisingProgressThenOneTrueAndKeepsTheBytes) {
    const std::string body = LoopbackHttpServer::RandomBody(1 << 20, 1);
    server.Serve("/big.bin", body);
    auto record = FileRecord("/big.bin", body);
    Reports reports;
    Run(record, reports);

    ASSERT_FALSE(reports.progress.empty());
    // is_sorted accepts equal neighbours, so a repeated count passes and only a count that falls
    // back fails.
    EXPECT_TRUE(std::is_sorted(reports.progress.begin(), reports.progress.end()));
    EXPECT_EQ(reports.progress.back(), 1048576u);
    EXPECT_EQ(reports.states, std::vector<bool>{true});
    EXPECT_TRUE(record->DownloadComplete());
    EXPECT_EQ(ReadAll(*record->FilePath), body);
    // Listing the folder, rather than testing for one file, also proves that no temporary file
    // stays beside the target.
    EXPECT_EQ(FilesIn(dir + "/out"), std::vector<std::string>{"big.bin"});
}

TEST_F(DownloaderTest, CorruptBodyOfTheRightSizeFailsEveryAttemptAndLeavesNoFile) {
    const std::string body = LoopbackHttpServer::RandomBody(64 * 1024, 2);
    HttpBehaviour corrupt;
    // With onlyFirst left unset the fault applies to each attempt. The length stays right, so the
    // MD5 is what exposes it.
    corrupt.corrupt = true;
    server.Serve("/bad.bin", body, corrupt);
    // A stale copy at the target must not survive a failed download either.
    std::filesystem::create_directories(dir + "/out");
    {
        std::FILE* f = std::fopen((dir + "/out/bad.bin").c_str(), "w");
        std::fputs("old", f);
        std::fclose(f);
    }
    auto record = FileRecord("/bad.bin", body);
    Reports reports;
    Run(record, reports);

    // RetryCount is not touched in this test, so 20 is the number of attempts in force after
    // SetUp. Changing that setting changes this number.
    EXPECT_EQ(server.RequestCount("/bad.bin"), 20u);
    EXPECT_EQ(reports.states, std::vector<bool>{false});
    EXPECT_FALSE(record->DownloadComplete());
    EXPECT_TRUE(FilesIn(dir + "/out").empty());
}

TEST_F(DownloaderTest, TwoTruncatedAttemptsThenTheThirdSucceeds) {
    const std::string body = LoopbackHttpServer::RandomBody(256 * 1024, 3);
    HttpBehaviour cut;
    // The first two answers stop at 102400 of 262144 bytes and the third is whole, which gives the
    // three requests expected below.
    cut.onlyFirst = 2;
    cut.closeAfter = 100 * 1024;
    server.Serve("/cut.bin", body, cut);
    auto record = FileRecord("/cut.bin", body);
    Reports reports;
    Run(record, reports);

    EXPECT_EQ(server.RequestCount("/cut.bin"), 3u);
    EXPECT_EQ(reports.states, std::vector<bool>{true});
    EXPECT_EQ(ReadAll(*record->FilePath), body);
    EXPECT_EQ(FilesIn(dir + "/out"), std::vector<std::string>{"cut.bin"});
}

TEST_F(DownloaderTest, TruncatedLastAttemptLeavesNeitherPartialNorTarget) {
    const std::string body = LoopbackHttpServer::RandomBody(256 * 1024, 4);
    HttpBehaviour cut;
    cut.closeAfter = 100 * 1024;
    server.Serve("/cut.bin", body, cut);
    // No attempt is spared the cut here, so a small count reaches the final failure quickly.
    DownloadConfig::RetryCount = 2;
    auto record = FileRecord("/cut.bin", body);
    Reports reports;
    Run(record, reports);
    EXPECT_EQ(reports.states, std::vector<bool>{false});
    EXPECT_TRUE(FilesIn(dir + "/out").empty());
}

// Both ends of the range are inclusive, as in the HTTP Range header: 100 to 149 asks for 50 bytes.
struct RangeCase {
    const char* name;
    HttpBehaviour behaviour;
    int32_t first, last;
    bool complete;
};

TEST_F(DownloaderTest, RangedRequestsNeedExactlyTheirBytes) {
    const std::string body = LoopbackHttpServer::RandomBody(1000, 5);
    HttpBehaviour full, wrong, refused;
    full.ignoreRange = true;
    wrong.wrongRange = true;
    refused.rangeNotSatisfiable = true;
    // A 200 answer carries all 1000 bytes. That is wrong for 100 to 149, but exactly right for 0
    // to 999, so the last case completes although the server ignored the range.
    const RangeCase cases[] = {
        {"206 with the range", {}, 100, 149, true},
        {"200 with the whole body", full, 100, 149, false},
        {"206 naming other bytes", wrong, 100, 149, false},
        {"416", refused, 100, 149, false},
        {"200 for a range that is the whole body", full, 0, 999, true},
    };
    DownloadConfig::RetryCount = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.Serve("/r.bin", body, c.behaviour);
        // The cases share one path. Without clearing the log, requests[0] would still be the first
        // case's request.
        server.ClearLog();
        auto record = HttpFacade::DownloadDataAsync(server.Url("/r.bin"), c.first, c.last, nullptr);
        EXPECT_EQ(record->DownloadComplete(), c.complete);
        auto requests = server.Requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests[0].Header("range"),
                  "bytes=" + std::to_string(c.first) + "-" + std::to_string(c.last));
        EXPECT_EQ(requests[0].Header("content-type"), "application/octet-stream");
        EXPECT_EQ(requests[0].Header("expect"), "");
        if (c.complete) {
            // For 100 to 149 this is substr(100, 50), since 149 - 100 + 1 = 50.
            EXPECT_EQ(record->Buffer, body.substr(c.first, c.last - c.first + 1));
        }
    }
}

TEST_F(DownloaderTest, DelayedHeadersEndTheDownloadAtTheResponseTimeout) {
    HttpBehaviour slow;
    slow.headerDelayMs = 1000;
    server.Serve("/slow", "x", slow);
    DownloadConfig::TimeoutMS = 200;
    // One attempt, so the measured time covers a single timeout and not a sum of several.
    DownloadConfig::RetryCount = 1;
    Reports reports;
    auto record = FileRecord("/slow", "x");
    auto start = std::chrono::steady_clock::now();
    Run(record, reports);
    const double took = MsSince(start);
    // The window brackets the 200 ms timeout. Less than 180 ms would mean the attempt failed for
    // another reason, and 1000 ms or more would mean the client had waited for the headers.
    EXPECT_GT(took, 180);
    EXPECT_LT(took, 950) << "ended before the headers came";
    EXPECT_EQ(reports.states, std::vector<bool>{false});

    // A path of its own: the server logs a request once its delayed answer
    // is written, so the first request may still reach the log after this.
    server.Serve("/slow-again", "x", slow);
    DownloadConfig::RetryCount = 3;
    HttpFacade::DownloadDataAsync(server.Url("/slow-again"), nullptr);
    const auto until = std::chrono::steady_clock::now() + 5s;
    // The call can give up on its 200 ms timeouts before the 1000 ms answers are written and
    // logged, so the count is polled, for at most five seconds.
    while (server.RequestCount("/slow-again") < 3 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(server.RequestCount("/slow-again"), 3u);
}

TEST_F(DownloaderTest, StalledBodyFailsTheAttemptAtTheReadTimeoutAndTheNextOneCompletes) {
    const std::string body = LoopbackHttpServer::RandomBody(64 * 1024, 6);
    HttpBehaviour stall;
    stall.onlyFirst = 1;
    // The server goes quiet for 5000 ms after 8192 bytes. The bound of 3000 ms below can be met
    // only if the client leaves at its 200 ms read timeout.
    stall.stallAfter = 8192;
    stall.stallMs = 5000;
    server.Serve("/stall", body, stall);
    DownloadConfig::ReadWriteTimeoutMs = 200;
    auto record = FileRecord("/stall", body);
    Reports reports;
    auto start = std::chrono::steady_clock::now();
    Run(record, reports);
    EXPECT_LT(MsSince(start), 3000);
    EXPECT_EQ(server.RequestCount("/stall"), 2u);
    EXPECT_EQ(reports.states, std::vector<bool>{true});
}

TEST_F(DownloaderTest, TrickledBodyCompletesWhileEachReadGetsData) {
    const std::string body = LoopbackHttpServer::RandomBody(20000, 7);
    HttpBehaviour trickle;
    // 20000 bytes in pieces of 1000 make 20 pieces, and each 5 ms pause is far below the 500 ms
    // read timeout, so one request is enough.
    trickle.trickleBytes = 1000;
    trickle.trickleDelayMs = 5;
    server.Serve("/trickle", body, trickle);
    DownloadConfig::ReadWriteTimeoutMs = 500;
    auto record = FileRecord("/trickle", body);
    Reports reports;
    Run(record, reports);
    EXPECT_EQ(reports.states, std::vector<bool>{true});
    EXPECT_EQ(server.RequestCount("/trickle"), 1u);
}

TEST_F(DownloaderTest, AnswersThatNeverComplete) {
    const std::string body = LoopbackHttpServer::RandomBody(5000, 8);
    HttpBehaviour chunked, longer, missing;
    chunked.noContentLength = true;
    longer.declareExtra = 100;
    missing.status = 404;
    DownloadConfig::RetryCount = 2;
    for (auto [name, behaviour] : {std::pair{"no Content-Length", chunked},
                                   std::pair{"declared longer", longer}, std::pair{"404", missing}}) {
        SCOPED_TRACE(name);
        server.Serve("/n", body, behaviour);
        // The data download is given no digest, so here the length or the status alone must fail
        // it. The file download below then repeats the case with a correct MD5.
        auto data = HttpFacade::DownloadDataAsync(server.Url("/n"), nullptr);
        EXPECT_FALSE(data->DownloadComplete());
        auto file = FileRecord("/n", body);
        Reports reports;
        Run(file, reports);
        EXPECT_EQ(reports.states, std::vector<bool>{false});
        EXPECT_TRUE(FilesIn(dir + "/out").empty());
    }
}

TEST_F(DownloaderTest, RecordsThatCannotComplete) {
    const std::string body = "payload";
    server.Serve("/p", body);
    DownloadConfig::RetryCount = 2;

    auto noDigest = FileRecord("/p", body);
    // The body arrives intact, yet a file record without a digest must end as a failure and leave
    // nothing on disk.
    noDigest->MD5.reset();
    Reports reports;
    Run(noDigest, reports);
    EXPECT_EQ(reports.states, std::vector<bool>{false});
    EXPECT_TRUE(FilesIn(dir + "/out").empty());

    auto noPath = FileRecord("/p", body);
    // A missing target path is a caller's error: it throws from the call itself instead of ending
    // in a false report.
    noPath->FilePath.reset();
    EXPECT_THROW(HttpFacade::DownloadFileAsync(std::shared_ptr<DownloadInfo>(noPath), nullptr),
                 std::invalid_argument);

    auto dataAsFile = std::make_shared<DownloadInfoData>(server.Url("/p"));
    EXPECT_THROW(HttpFacade::DownloadFileAsync(std::shared_ptr<DownloadInfo>(dataAsFile), nullptr),
                 std::invalid_argument);

    // Another scheme fails each attempt; a URL that does not parse ends the download.
    Reports ftp;
    HttpFacade::DownloadFileAsync(
        "ftp://127.0.0.1/p", dir + "/out/f", [&](bool s, auto&) { ftp.states.push_back(s); }, nullptr);
    Drain();
    EXPECT_EQ(ftp.states, std::vector<bool>{false});
    EXPECT_THROW(HttpFacade::DownloadDataAsync("not a url", nullptr), std::invalid_argument);
}

TEST_F(DownloaderTest, DataBodiesAboveTheCapFail) {
    const std::string body = LoopbackHttpServer::RandomBody(4000, 9);
    DownloadConfig::MaxDataSize = 3000;
    DownloadConfig::RetryCount = 1;
    server.Serve("/declared", body);
    HttpBehaviour chunked;
    chunked.noContentLength = true;
    server.Serve("/undeclared", body, chunked);
    EXPECT_FALSE(HttpFacade::DownloadDataAsync(server.Url("/declared"), nullptr)->DownloadComplete());
    auto undeclared = HttpFacade::DownloadDataAsync(server.Url("/undeclared"), nullptr);
    // The buffer must be empty as well: bytes read before the failure are not handed to the
    // caller.
    EXPECT_TRUE(undeclared->Buffer.empty());
    // The cap is inclusive: a body of exactly 4000 bytes passes a cap of 4000.
    DownloadConfig::MaxDataSize = 4000;
    EXPECT_EQ(HttpFacade::DownloadDataAsync(server.Url("/declared"), nullptr)->Buffer, body);
}

TEST_F(DownloaderTest, RedirectsStayOnHttp) {
    const std::string body = "moved body";
    server.Serve("/new", body);
    HttpBehaviour moved;
    moved.redirectTo = server.Url("/new");
    server.Serve("/old", "", moved);
    // Following a redirect does not use up an attempt, so a single one reaches the moved body.
    DownloadConfig::RetryCount = 1;
    EXPECT_EQ(HttpFacade::DownloadDataAsync(server.Url("/old"), nullptr)->Buffer, body);

    HttpBehaviour ftp;
    ftp.redirectTo = "ftp://127.0.0.1/new";
    server.Serve("/ftp", "", ftp);
    EXPECT_FALSE(HttpFacade::DownloadDataAsync(server.Url("/ftp"), nullptr)->DownloadComplete());
}

TEST_F(DownloaderTest, HttpsTrustsTheConfiguredAuthorityOnlyAndNeverRedirectsDownToHttp) {
    const auto& certs = testsupport::TestCertificates::Get();
    LoopbackHttpServer tls(certs);
    const std::string body = LoopbackHttpServer::RandomBody(70000, 10);
    tls.Serve("/secure.bin", body);
    DownloadConfig::RetryCount = 1;

    DownloadConfig::SetCaCertificateFile(certs.caFile);
    auto ok = DownloadInfoFactory::GetDownloadInfoFile(tls.Url("/secure.bin"), dir + "/out/secure.bin");
    ok->MD5 = LoopbackHttpServer::Md5Hex(body);
    // No callback and no Drain: the record is already complete when the call returns, without help
    // from the main-thread queue.
    HttpFacade::DownloadFileAsync(std::shared_ptr<DownloadInfo>(ok), nullptr);
    EXPECT_TRUE(ok->DownloadComplete());
    EXPECT_EQ(ReadAll(dir + "/out/secure.bin"), body);

    server.Serve("/plain", body);
    HttpBehaviour down;
    down.redirectTo = server.Url("/plain");
    tls.Serve("/down", "", down);
    EXPECT_FALSE(HttpFacade::DownloadDataAsync(tls.Url("/down"), nullptr)->DownloadComplete());
    // Zero requests show that the client refused to follow the redirect, not that it fetched the
    // plain body and threw it away.
    EXPECT_EQ(server.RequestCount("/plain"), 0u);

    DownloadConfig::SetCaCertificateFile(testsupport::TestCertificates::Get("other").caFile);
    EXPECT_FALSE(HttpFacade::DownloadDataAsync(tls.Url("/secure.bin"), nullptr)->DownloadComplete());
    DownloadConfig::SetCaCertificateFile({});
    EXPECT_FALSE(HttpFacade::DownloadDataAsync(tls.Url("/secure.bin"), nullptr)->DownloadComplete());
    // Still the one request of the successful download: the later attempts failed before any
    // request was logged.
    EXPECT_EQ(tls.RequestCount("/secure.bin"), 1u);
}

TEST_F(DownloaderTest, FullDiskFailsTheDownloadWithoutAPartialFile) {
    // The threadsafe style starts the test program afresh for the child instead of only forking,
    // which matters because this process runs server threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string body = LoopbackHttpServer::RandomBody(256 * 1024, 11);
    server.Serve("/full.bin", body);
    auto record = FileRecord("/full.bin", body);
    auto child = [&] {
        // Writes past 64 KiB fail with EFBIG instead of killing the process.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit covers the whole process, and an ordinary process cannot raise a lowered hard
        // limit again, so it is set only in the child. The body has 262144 bytes and the limit is
        // 65536.
        rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        DownloadConfig::RetryCount = 2;
        Reports reports;
        Run(record, reports);
        const bool clean = reports.states == std::vector<bool>{false} && FilesIn(dir + "/out").empty();
        // Failed expectations in the child would not reach the parent, so the result travels in
        // the exit code. _Exit skips destructors and exit handlers.
        std::_Exit(clean ? 0 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace updatetest
