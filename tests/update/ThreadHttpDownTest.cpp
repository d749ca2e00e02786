// The thread HTTP downloaders, one run at a time on the test's thread,
// against the loopback server: the length step, resumed and fresh file
// downloads, memory downloads bounded by their buffer, the MD5 step and the
// run count after which a downloader has failed for good.
#include <filesystem>
#include <fstream>

#include "update/DataHttpDown.h"
#include "update/FileHttpDown.h"
#include "update/HttpDownFactory.h"
#include "update/HttpServerConnections.h"
#include "update/ThreadHttpDownLoadCenter.h"
#include "update/UpdateFixture.h"

namespace updatetest {
namespace {

namespace fs = std::filesystem;
using FrameWork::DownFileInfo;
using FrameWork::DownFileInfoPtr;
using FrameWork::HttpDownLoad::DataHttpDown;
using FrameWork::HttpDownLoad::FileHttpDown;
using FrameWork::HttpDownLoad::HttpDownFactory;
using FrameWork::HttpDownLoad::ThreadHttpDownLoadCenter;
using State = FileHttpDown::DownLoadState;

// The parent folder has to be made first, because an ofstream does not create missing directories
// and would write nothing. Binary mode keeps the random bytes as they are.
void WriteFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

class ThreadHttpDownTest : public UpdateTest {
protected:
    // A length of -1 stands for an unknown length and makes the downloader query the server; a
    // value of 0 or more is taken as given. SavePath repeats the URL path below the save folder,
    // so records for different paths never share a target or a .temp file.
    DownFileInfoPtr FileRecord(const std::string& path, int32_t length, std::string md5 = {}) {
        auto info = std::make_shared<DownFileInfo>();
        info->urlPath = server.Url(path);
        info->SavePath = dir + "/save" + path;
        info->CheckbyteLenght = length;
        info->CheckMD5Key = std::move(md5);
        return info;
    }
    // Only the download type differs from a file record. SavePath stays set, and the MD5 step
    // still reads it for memory downloads.
    DownFileInfoPtr DataRecord(const std::string& path, int32_t length) {
        auto info = FileRecord(path, length);
        info->downLoadType = DownFileInfo::DownLoadType::DownData;
        return info;
    }
    // Gives one element for each logged request to the path, in log order. Comparing the result
    // with a one-element vector therefore checks the number of requests as well as the range.
    std::vector<std::string> RangesAsked(const std::string& path) {
        std::vector<std::string> out;
        for (const auto& r : server.Requests())
            if (r.path == path) out.push_back(r.Header("range"));
        return out;
    }
};

TEST_F(ThreadHttpDownTest, APartialTemporaryFileIsResumedFromItsLength) {
    const std::string body = LoopbackHttpServer::RandomBody(600 * 1024, 1);
    server.Serve("/big.bin", body);
    auto info = FileRecord("/big.bin", static_cast<int32_t>(body.size()), LoopbackHttpServer::Md5Hex(body));
    // 400 * 1024 is 409600, so the request must start at byte 409600 and only the last 204800 of
    // the 614400 bytes are still to come. The MD5 of the whole body then shows that both parts
    // were joined at the right place.
    WriteFile(info->SavePath + ".temp", body.substr(0, 400 * 1024));
    // An older file already at the target must be replaced by the finished one, neither kept nor
    // appended to.
    WriteFile(info->SavePath, "stale target");

    auto down = HttpDownFactory::GetFileLoader(info);
    // The cast compiles because DataHttpDown is a kind of FileHttpDown, so the factory's choice
    // can be told apart only at run time.
    ASSERT_FALSE(std::dynamic_pointer_cast<DataHttpDown>(down));
    down->Run();
    EXPECT_EQ(down->State(), State::Complete) << down->Error();
    EXPECT_EQ(RangesAsked("/big.bin"), (std::vector<std::string>{"bytes=409600-"}));
    EXPECT_EQ(ReadAll(info->SavePath), body);
    EXPECT_FALSE(fs::exists(info->SavePath + ".temp"));
    EXPECT_EQ(info->byteLenth, body.size());
    // Both sizes cover the whole file, including the part that was on disk before the run: 614400,
    // not the 204800 bytes fetched.
    EXPECT_EQ(down->CurSize(), body.size());
    EXPECT_EQ(down->AllSize(), body.size());
}

TEST_F(ThreadHttpDownTest, ResumeEdgesNoRequestForAWholeTempAndAFreshStartWhenTheRangeIsIgnored) {
    const std::string body = LoopbackHttpServer::RandomBody(50000, 2);
    server.Serve("/whole.bin", body);
    auto whole = FileRecord("/whole.bin", static_cast<int32_t>(body.size()));
    WriteFile(whole->SavePath + ".temp", body);
    FileHttpDown first(whole);
    first.Run();
    EXPECT_EQ(first.State(), State::Complete);
    EXPECT_EQ(server.RequestCount("/whole.bin"), 0u);  // already complete: moved into place
    EXPECT_EQ(ReadAll(whole->SavePath), body);

    // A server that answers a range with the whole file must not have it appended.
    HttpBehaviour ignore;
    ignore.ignoreRange = true;
    server.Serve("/ignore.bin", body, ignore);
    auto again = FileRecord("/ignore.bin", static_cast<int32_t>(body.size()));
    // With 1000 bytes on disk the range is still asked for, but all 50000 bytes come back.
    // Appending them would give a file of 51000 bytes with its start doubled.
    WriteFile(again->SavePath + ".temp", body.substr(0, 1000));
    FileHttpDown second(again);
    second.Run();
    EXPECT_EQ(second.State(), State::Complete) << second.Error();
    EXPECT_EQ(RangesAsked("/ignore.bin"), (std::vector<std::string>{"bytes=1000-"}));
    EXPECT_EQ(ReadAll(again->SavePath), body);
}

TEST_F(ThreadHttpDownTest, TheLengthStepAsksTheServerOnlyWhenTheRecordHasNoLength) {
    const std::string body = LoopbackHttpServer::RandomBody(12345, 3);
    HttpBehaviour chunked;
    chunked.noContentLength = true;
    HttpBehaviour missing;
    missing.status = 404;
    server.Serve("/sized.bin", body);
    server.Serve("/chunked.bin", body, chunked);
    server.Serve("/missing.bin", body, missing);
    server.Serve("/empty.bin", "");
    // The expected errorStart is compared as a prefix of the real error, so an empty string
    // accepts whatever text the downloader gives. The storedLength is what the record must hold
    // after the run.
    struct Case {
        const char* path;
        bool passes;
        State state;
        std::string errorStart;
        int32_t storedLength;
    };
    const std::vector<Case> cases{
        {"/sized.bin", true, State::Complete, "", 12345},
        // No stated length (-1): nothing could be checked, so the step fails.
        {"/chunked.bin", false, State::ResetSize, "Request File Length Error the server stated no length",
         -1},
        {"/missing.bin", false, State::Error, "Request File Length Error ", -1},
        {"/empty.bin", false, State::ResetSize, "", -1},
    };
    for (const auto& c : cases) {
        server.ClearLog();
        auto info = FileRecord(c.path, -1);
        FileHttpDown down(info);
        down.Run();
        EXPECT_EQ(down.State(), c.state) << c.path << ": " << down.Error();
        EXPECT_EQ(down.Error().substr(0, c.errorStart.size()), c.errorStart) << c.path;
        // A learned length is written back to the record, here 12345; after a failed query the
        // record keeps its -1.
        EXPECT_EQ(info->CheckbyteLenght, c.storedLength) << c.path;
        // The length query, then the body request only once the length is known.
        EXPECT_EQ(server.RequestCount(c.path), c.passes ? 2u : 1u) << c.path;
        EXPECT_EQ(fs::exists(info->SavePath), c.passes) << c.path;
    }
    // A length of 0 given in advance is valid: the empty file passes its check.
    auto zero = FileRecord("/empty.bin", 0);
    // The same empty file fails above when its length of 0 comes from the server, and passes here
    // because the record states it.
    FileHttpDown down(zero);
    down.Run();
    EXPECT_EQ(down.State(), State::Complete) << down.Error();
    EXPECT_TRUE(fs::exists(zero->SavePath));
    EXPECT_EQ(fs::file_size(zero->SavePath), 0u);
}

TEST_F(ThreadHttpDownTest, MemoryDownloadsFillTheirBufferAndNeverWriteBeyondIt) {
    const std::string body = LoopbackHttpServer::RandomBody(20000, 4);
    server.Serve("/data.bin", body);

    // The length asked of the server sizes the buffer.
    auto asked = DataRecord("/data.bin", -1);
    auto down = HttpDownFactory::GetFileLoader(asked);
    ASSERT_TRUE(std::dynamic_pointer_cast<DataHttpDown>(down));
    down->Run();
    EXPECT_EQ(down->State(), State::Complete) << down->Error();
    ASSERT_TRUE(asked->Data);
    EXPECT_EQ(*asked->Data, body);
    EXPECT_EQ(asked->byteLenth, body.size());

    // Bodies longer than the record says, or than the buffer the caller gave.
    struct Case {
        // The buffer size is separate from the stated length, and nullopt means that the caller
        // supplied no buffer.
        int32_t length;
        std::optional<size_t> buffer;
    };
    // The body has 20000 bytes. The first case exceeds both limits, the second has the right
    // length but a buffer of 100, and the third has only the stated 1000 to size its buffer from.
    for (const Case c :
         {Case{1000, 1000}, Case{static_cast<int32_t>(body.size()), 100}, Case{1000, std::nullopt}}) {
        auto info = DataRecord("/data.bin", c.length);
        if (c.buffer) info->Data = std::string(*c.buffer, '\0');
        DataHttpDown over(info);
        over.Run();
        EXPECT_EQ(over.State(), State::Error) << c.length;
        EXPECT_EQ(over.Error(), "Download Error Down File Over FileSize") << c.length;
        // On an overrun the buffer is dropped and the count goes back to 0, so a caller can't take
        // a cut body for a whole one.
        EXPECT_FALSE(info->Data) << c.length;
        EXPECT_EQ(info->byteLenth, 0u) << c.length;
    }

    // A length of 0 given in advance stays valid for an empty body.
    server.Serve("/nothing.bin", "");
    auto empty = DataRecord("/nothing.bin", 0);
    DataHttpDown none(empty);
    none.Run();
    EXPECT_EQ(none.State(), State::Complete) << none.Error();
    // The optional must hold an empty string; nullopt would mean that there is no data, as after a
    // failure.
    EXPECT_EQ(empty->Data, std::optional<std::string>(""));
}

TEST_F(ThreadHttpDownTest, AWrongFileIsFetchedOnceMoreWithinTheRunThenTheRunFails) {
    const std::string body = LoopbackHttpServer::RandomBody(3000, 5);
    server.Serve("/wrong.bin", body);
    // The length is right and only the digest is wrong, so the run gets past the size check and
    // fails at the MD5 step.
    auto info =
        FileRecord("/wrong.bin", static_cast<int32_t>(body.size()), LoopbackHttpServer::Md5Hex("other"));
    FileHttpDown down(info);
    down.Run();
    EXPECT_EQ(down.State(), State::Error);
    EXPECT_EQ(down.Error(), "Check MD5 Error ");
    EXPECT_EQ(server.RequestCount("/wrong.bin"), 2u);
    EXPECT_FALSE(fs::exists(info->SavePath));

    // A memory download is checked against the file at SavePath, not its buffer.
    auto data = DataRecord("/wrong.bin", static_cast<int32_t>(body.size()));
    data->CheckMD5Key = LoopbackHttpServer::Md5Hex(body);
    WriteFile(data->SavePath, body);
    DataHttpDown checked(data);
    checked.Run();
    EXPECT_EQ(checked.State(), State::Complete) << checked.Error();
}

TEST_F(ThreadHttpDownTest, AfterThirtyOneRunsThatDidNotCompleteTheDownloaderHasFailed) {
    HttpBehaviour missing;
    missing.status = 404;
    server.Serve("/gone.bin", "x", missing);
    // The length is given, so no run sends a length query. Each run makes one request, which is
    // why 31 runs give 31 requests.
    auto info = FileRecord("/gone.bin", 1);
    FileHttpDown down(info);
    for (int run = 1; run <= 31; ++run) {
        // Checked before each run, so the downloader must still be usable after 30 failed runs and
        // count as failed only after the 31st.
        EXPECT_FALSE(down.HasLoadFailed()) << run;
        down.Run();
    }
    EXPECT_TRUE(down.HasLoadFailed());
    EXPECT_EQ(down.TryTime(), 31);
    EXPECT_EQ(down.Error(), "Download Error the server answered 404");
    EXPECT_EQ(server.RequestCount("/gone.bin"), 31u);
    EXPECT_FALSE(fs::exists(info->SavePath + ".temp"));  // a failed download starts from byte 0
}

TEST(HttpServerConnectionsTest, ARequestWaitsForAFreeSlotOfItsServerOnly) {
    using FrameWork::HttpDownLoad::HttpServerConnections;
    struct Case {
        const char* url;
        const char* server;
    };
    // The key keeps scheme, host and port in lower case and drops user info, path and query, so
    // different files of one server share its slots.
    for (const Case c : {Case{"http://127.0.0.1:81/a/b?c", "http://127.0.0.1:81"},
                         Case{"HTTPS://User:pw@Example.com/x", "https://example.com"},
                         Case{"https://example.com", "https://example.com"}})
        EXPECT_EQ(HttpServerConnections::ServerOf(c.url), c.server) << c.url;

    {
        // The centre sets the process-wide cap when it is made.
        ThreadHttpDownLoadCenter centre;
        EXPECT_EQ(HttpServerConnections::MaxPerServer(), ThreadHttpDownLoadCenter::MaxConnectionsPerServer);
    }
    // With a cap of 1, a single slot fills its server. The cap holds for the whole process, so the
    // end of the test must put the usual value back for whatever runs later.
    HttpServerConnections::SetMaxPerServer(1);
    std::atomic<bool> second{false};
    // Declared outside the block so that it can be joined after the slots are released. Joining
    // while the first slot is held would never return.
    std::thread waiter;
    {
        HttpServerConnections::Slot first("http://127.0.0.1:1/one");
        HttpServerConnections::Slot other("http://127.0.0.1:2/other");  // another server is not held up
        EXPECT_EQ(HttpServerConnections::InUse("http://127.0.0.1:1/x"), 1);
        waiter = std::thread([&second] {
            HttpServerConnections::Slot slot("http://127.0.0.1:1/two");
            second = true;
        });
        // Gives the waiter time to reach its request. If the cap did not hold it back, the flag
        // would normally be set by now.
        std::this_thread::sleep_for(100ms);
        EXPECT_FALSE(second.load());
    }
    // Leaving the block has destroyed the first slot, which lets the waiter take its own, set the
    // flag and end.
    waiter.join();
    EXPECT_TRUE(second.load());
    EXPECT_EQ(HttpServerConnections::InUse("http://127.0.0.1:1/x"), 0);
    HttpServerConnections::SetMaxPerServer(ThreadHttpDownLoadCenter::MaxConnectionsPerServer);
}

}  // namespace
}  // namespace updatetest
