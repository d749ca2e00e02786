/*
 * Downloads files that are packed into one served body and checks both outcomes: every member
 * lands on disk, or nothing starts because the pack lacks a wanted bundle. The fixture builds the
 * pack as a length, an index and the bodies, and registers bundles from name and body pairs to
 * make the diff. It installs a DownloadHost before each test, and the tests move the work along by
 * pumping the driver's frames. Outcomes arrive through callbacks that write into locals of the
 * test, so those locals must outlive the pumping.
 */
#include "update/DownloadHandler.h"
#include "update/DownloadListCallback.h"
#include "update/HttpFacade.h"
#include "update/VersionDiffFile.h"
#include "update/UpdateFixture.h"

namespace updatetest {
namespace {

using namespace FrameWork::HttpDownLoad;
using FrameWork::AssetBundleInfo;
using FrameWork::VersionDiffFile;

void Int(std::string& out, int32_t v) {
    // Copies the value as it lies in memory, so the pack is little-endian only on a little-endian
    // host.
    out.append(reinterpret_cast<const char*>(&v), 4);
}

// A pack of named members laid out after the index, and the diff of their
// bundles as the registry knows them.
class PackListTest : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        DownloadConfig::SpeedLimit = 0;
        auto object = driver.Host().CreateObject("App");
        host = object->AddComponent<DownloadHost>();
        DownloadHost::SetInstance(host.get());
    }
    void TearDown() override {
        driver.Host().DestroyImmediate(host->Object());
        // The instance is static, so it would otherwise outlast this test and be found by the next
        // one.
        DownloadHost::SetInstance(nullptr);
        UpdateTest::TearDown();
    }
    void ServePack(const std::vector<std::pair<std::string, std::string>>& members) {
        std::string index;
        size_t indexSize = 0;
        // An entry is one length byte, the name and two 4-byte numbers: "a.bndl" takes 1 + 6 + 8 =
        // 15. The total is needed before the first entry is written, because offsets count from
        // the start of the pack.
        for (auto& [name, body] : members) indexSize += 1 + name.size() + 8;
        // Two entries of 15 bytes put the first body at 4 + 30 = 34, and a four-byte body puts the
        // second at 38.
        int32_t offset = static_cast<int32_t>(4 + indexSize);
        std::string data;
        for (auto& [name, body] : members) {
            // One byte holds the length, so a name must stay under 256 bytes.
            index += static_cast<char>(name.size());
            index += name;
            Int(index, offset);
            Int(index, static_cast<int32_t>(body.size()));
            offset += static_cast<int32_t>(body.size());
            data += body;
        }
        std::string pack;
        // The leading number counts the index alone, not its own four bytes.
        Int(pack, static_cast<int32_t>(index.size()));
        server.Serve("/pack", pack + index + data);
    }
    std::shared_ptr<VersionDiffFile> Diff(const std::vector<std::pair<std::string, std::string>>& bundles) {
        auto list = std::make_shared<VersionDiffFile::BundleList>();
        for (auto& [name, body] : bundles) list->push_back(RegisterBundle(name, body));
        return std::make_shared<VersionDiffFile>(list);
    }

    testsupport::HostDriver driver{"pack-list"};
    std::shared_ptr<DownloadHost> host;
};

TEST_F(PackListTest, ADiffDownloadedOutOfAPackCompletesEndToEnd) {
    const std::vector<std::pair<std::string, std::string>> members{
        {"ui/login.bndl", LoopbackHttpServer::RandomBody(30000, 61)},
        {"lua/lua64.bndl", LoopbackHttpServer::RandomBody(12345, 62)},
        {"scene/main.bndl", LoopbackHttpServer::RandomBody(5000, 63)}};
    ServePack(members);
    auto diff = Diff(members);
    std::vector<std::string> ends;
    // Stays empty until the final callback, which tells "not finished" from "failed".
    std::optional<bool> task;
    auto callback = std::make_shared<DownloadListCallback>(
        [&](bool s, const std::shared_ptr<DownloadInfo>& info) {
            ends.push_back(std::static_pointer_cast<DownloadInfoFile>(info)->TrimmedPath +
                           (s ? " ok" : " failed"));
        },
        nullptr, [&](bool s) { task = s; });
    auto handle = HttpFacade::DownloadPackFileList(server.Url("/pack"), dir + "/save", diff, callback, 2);
    ASSERT_TRUE(driver.PumpUntil([&] { return task.has_value(); }, 3000));
    EXPECT_EQ(*task, true);
    // Only the number of reports is checked, so the members may finish in any order.
    EXPECT_EQ(ends.size(), 3u);
    for (auto& [name, body] : members) EXPECT_TRUE(ReadAll(dir + "/save/" + name) == body) << name;
    // The list may leave the host some frames after the final callback, hence the second wait.
    EXPECT_TRUE(driver.PumpUntil([&] { return host->DownloadLists().empty(); }, 100));
    EXPECT_TRUE(handle->IsDisposed());
}

TEST_F(PackListTest, APackMissingABundleStartsNothing) {
    ServePack({{"a.bndl", "aaaa"}, {"b.bndl", "bbbb"}});
    auto diff = Diff({{"a.bndl", "aaaa"}, {"b.bndl", "bbbb"}, {"c.bndl", "cccc"}});
    std::optional<bool> task;
    auto callback = std::make_shared<DownloadListCallback>(nullptr, nullptr, [&](bool s) { task = s; });
    auto handle = std::make_shared<DownloadHandler>();
    HttpFacade::DownloadPackList(server.Url("/pack"), dir + "/save", diff, callback, handle, 2);
    // Checked before any frame is pumped: the refusal happens within the call itself.
    EXPECT_TRUE(host->DownloadLists().empty());
    EXPECT_TRUE(handle->IsDisposed());
    driver.PumpFrames(2);
    // An empty optional does not equal false, so this also proves that the callback ran.
    EXPECT_EQ(task, false);
    // The index only: its head and its body.
    EXPECT_EQ(server.Requests().size(), 2u);
    EXPECT_TRUE(FilesIn(dir + "/save").empty());
}

}  // namespace
}  // namespace updatetest
