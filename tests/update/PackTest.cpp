/*
 * Checks how a pack's index is fetched, parsed and refused, and how a single member is then read
 * into memory. PackBuilder writes index entries without checking them, so the same builder makes
 * both good packs and broken ones, and the server's request log shows how far each download got. A
 * malformed index reaches the caller as an exception, while an index that cannot be downloaded
 * gives a null result. Two small tests at the end cover the choice of downloader by number and the
 * text and completeness of download records.
 */
#include "framework/LogCapture.h"
#include "update/DownloadHandler.h"
#include "update/DownloadInfoFactory.h"
#include "update/HttpFacade.h"
#include "update/HttpModule.h"
#include "update/DownloaderData.h"
#include "update/DownloaderFile.h"
#include "update/UpdateFixture.h"

namespace updatetest {
namespace {

using namespace FrameWork::HttpDownLoad;

// Little-endian pack bytes: L, the index, then filler up to `size`.
struct PackBuilder {
    std::string index;
    // Offset and length go in as given, even when negative or outside the pack; the bad-index
    // cases depend on that. Returns the builder so that calls can be chained.
    PackBuilder& Entry(const std::string& name, int32_t offset, int32_t length) {
        index += static_cast<char>(name.size());
        index += name;
        Int(index, offset);
        Int(index, length);
        return *this;
    }
    static void Int(std::string& out, int32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }
    // `size` is the length of the whole pack, though the result is never shorter than the length
    // field and index. A `declaredLength` of 0 or more replaces only the number at the front, so
    // it can disagree with the index that follows; -1 writes the true length.
    std::string Build(size_t size, int32_t declaredLength = -1) const {
        std::string out;
        Int(out, declaredLength >= 0 ? declaredLength : static_cast<int32_t>(index.size()));
        out += index;
        // The sizes are unsigned, so the subtraction would wrap to a huge number if the index were
        // already longer than `size`.
        std::string filler = LoopbackHttpServer::RandomBody(size > out.size() ? size - out.size() : 0, 51);
        return out + filler;
    }
};

std::vector<std::string> RangesAsked(const LoopbackHttpServer& server) {
    std::vector<std::string> out;
    for (auto& r : server.Requests()) out.push_back(r.Header("range"));
    return out;
}

using PackTest = UpdateTest;

TEST_F(PackTest, IndexIsReadWithTwoRangesAndGivesEachEntryItsRange) {
    // The entry takes 1 + 1 + 8 = 10 bytes. Ranges include their last byte, so the index is bytes
    // 4 to 13, after the length in bytes 0 to 3.
    server.Serve("/pack", PackBuilder().Entry("a", 100, 50).Build(200));
    auto index = HttpFacade::DownloadConfig(server.Url("/pack"), dir + "/save", nullptr);
    ASSERT_TRUE(index);
    EXPECT_EQ(RangesAsked(server), (std::vector<std::string>{"bytes=0-3", "bytes=4-13"}));
    ASSERT_EQ(index->size(), 1u);
    const auto& a = index->at("a");
    EXPECT_EQ(a->Url, server.Url("/pack"));
    EXPECT_EQ(a->TrimmedPath, "a");
    EXPECT_EQ(a->FilePath, dir + "/save/a");
    // Offset 100 and length 50 give 100 + 50 - 1 = 149 as the last byte.
    EXPECT_EQ(a->RequestRange, (DownloadInfo::Range{100, 149}));
    EXPECT_FALSE(a->MD5);
    EXPECT_EQ(a->ContentLength.load(), 0u);

    // Without a save folder the records still exist but carry no file path.
    auto noSave = HttpFacade::DownloadConfig(server.Url("/pack"), nullptr);
    ASSERT_TRUE(noSave);
    EXPECT_FALSE(noSave->at("a")->FilePath);
}

TEST_F(PackTest, EmptyEntriesAreSkippedAndLogged) {
    testsupport::LogCapture log;
    server.Serve("/pack", PackBuilder().Entry("a", 100, 50).Entry("b", 150, 0).Build(200));
    auto index = HttpFacade::DownloadConfig(server.Url("/pack"), nullptr);
    ASSERT_TRUE(index);
    EXPECT_EQ(index->count("b"), 0u);
    EXPECT_TRUE(log.Contains("length is 0: b"));
}

TEST_F(PackTest, BadIndexesReachTheCaller) {
    // `requests` tells at which stage a pack is refused: 1 when the length alone rules it out, 2
    // when the index had to be fetched first.
    struct Case {
        const char* name;
        std::string pack;
        size_t requests;
    };
    // In the 32-bit case, 0x7fffff00 + 0x200 is 0x80000100, just past the largest signed value.
    const Case cases[] = {
        {"negative offset", PackBuilder().Entry("a", -5, 50).Build(200), 2},
        {"negative length", PackBuilder().Entry("a", 100, -50).Build(200), 2},
        {"end beyond 32 bits", PackBuilder().Entry("a", 0x7fffff00, 0x200).Build(200), 2},
        {"repeated name", PackBuilder().Entry("a", 100, 5).Entry("a", 110, 5).Build(200), 2},
        {"name leaving the folder", PackBuilder().Entry("../a", 100, 5).Build(200), 2},
        {"huge index length", PackBuilder().Entry("a", 100, 5).Build(200, 0x7fffffff), 1},
        {"index length 0", PackBuilder().Build(200, 0), 1},
        // The entry needs 12 bytes; the index says 10.
        {"truncated entry", PackBuilder().Entry("abc", 100, 50).Build(200, 10), 2},
    };
    DownloadConfig::RetryCount = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.Serve("/bad", c.pack);
        // The log runs on across cases, so it is emptied to make the count below belong to this
        // pack alone.
        server.ClearLog();
        EXPECT_THROW(HttpFacade::DownloadConfig(server.Url("/bad"), dir + "/save", nullptr), PackIndexError);
        EXPECT_EQ(server.Requests().size(), c.requests);
    }
}

TEST_F(PackTest, AnIndexThatDoesNotDownloadGivesNothing) {
    HttpBehaviour missing;
    missing.status = 404;
    server.Serve("/gone", "", missing);
    DownloadConfig::RetryCount = 2;
    // Unlike a malformed index, a failed download does not throw, so callers have to test for
    // null.
    EXPECT_EQ(HttpFacade::DownloadConfig(server.Url("/gone"), nullptr), nullptr);
}

TEST_F(PackTest, VersionDataMemberIsFetchedIntoMemoryOrReportedMissing) {
    std::string pack = PackBuilder().Entry("version.bytes", 40, 11).Build(100);
    // Replaces 11 bytes by 11, which leaves the layout alone. The length field and index end at 4
    // + 22 = 26, so offset 40 lies in the filler.
    pack.replace(40, 11, "hello pack!");
    server.Serve("/pack", pack);
    std::vector<std::pair<bool, std::string>> got;
    auto callback = [&](bool state, const std::shared_ptr<DownloadInfo>& info) {
        auto data = std::dynamic_pointer_cast<DownloadInfoData>(info);
        // The cast gives null for a null record as well as for one of another kind; both show up
        // as "<null>".
        got.emplace_back(state, data ? data->Buffer : std::string("<null>"));
    };
    auto handle = std::make_shared<DownloadHandler>();
    HttpFacade::DownloadVersionData(server.Url("/pack"), "version.bytes", callback, handle);
    Drain();
    EXPECT_EQ(got, (std::vector<std::pair<bool, std::string>>{{true, "hello pack!"}}));
    // A handle is still usable after a successful fetch, and the second download below takes the
    // same one. A missing member disposes it.
    EXPECT_FALSE(handle->IsDisposed());
    // The member's own request comes last, after the index requests: 40 + 11 - 1 = 50.
    EXPECT_EQ(RangesAsked(server).back(), "bytes=40-50");

    got.clear();
    HttpFacade::DownloadPackageConfig(server.Url("/pack"), "missing.bytes", callback, handle);
    Drain();
    EXPECT_EQ(got, (std::vector<std::pair<bool, std::string>>{{false, "<null>"}}));
    EXPECT_TRUE(handle->IsDisposed());
}

TEST(HttpModuleTest, MakesADownloaderOfEachKindAndRefusesOthers) {
    HttpModule module;
    EXPECT_NE(std::dynamic_pointer_cast<DownloaderFile>(module.GetDownloader(1)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<DownloaderData>(module.GetDownloader(0)), nullptr);
    try {
        module.GetDownloader(2);
        FAIL() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("'type'"), std::string::npos);
    }
}

TEST(DownloadInfoTest, TextFormsAndCompleteness) {
    DownloadInfoData data("http://h/x");
    EXPECT_EQ(data.ToString(), "url: http://h/x, range: ");
    data.RequestRange = DownloadInfo::Range{1, 2};
    EXPECT_EQ(data.ToString(), "url: http://h/x, range: (1, 2)");
    DownloadInfoFile file("http://h/y", std::string("/tmp/y"));
    EXPECT_EQ(file.ToString(), "filePath: /tmp/y, url: http://h/y, range: ");
    // Never complete while no length is known, whatever arrived.
    data.DownloadedLength = 0;
    EXPECT_FALSE(data.DownloadComplete());
    data.DownloadedLength = 10;
    EXPECT_FALSE(data.DownloadComplete());
    // The same 10 bytes count as complete once the expected length is known to be 10.
    data.ContentLength = 10;
    EXPECT_TRUE(data.DownloadComplete());
}

}  // namespace
}  // namespace updatetest
