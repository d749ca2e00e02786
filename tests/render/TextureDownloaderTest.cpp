// Picture downloads over the host's web request against a loopback server.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "framework/LogCapture.h"
#include "platform/host/Component.h"
#include "platform/lua/State.h"
#include "render/TextureDownloader.h"
#include "support/BundleBuilder.h"
#include "support/HostDriver.h"
#include "support/LoopbackHttpServer.h"

namespace {

namespace fs = std::filesystem;
using FrameWork::TextureDownloader;

// The tests serve bodies from a loopback server, run a download as a routine on a component, and
// read the outcome from a Lua table and from the disk. Runner adds no behaviour of its own; it is
// there to have StartRoutine called on it. Download joins the parts: it builds the job with the
// Lua callback, starts it and pumps frames until the table grows. The table is not cleared between
// downloads, so progress is measured against the count taken before the start.
struct Runner : host::Component {};

class TextureDownloaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        lua.Start();
        // With a target the callback receives (target, path) and stores "tag path"; without one b
        // is nil and a, the path, is stored alone.
        lua.DoString(
            "saved = {} function onSaved(a, b) saved[#saved + 1] = b and (a.tag .. ' ' .. b) or a end");
        runner = driver.Host().CreateObject("runner")->AddComponent<Runner>();
        folder = driver.DeviceFolder() + "/pictures";
        fs::create_directories(folder);
    }

    // Starts a download of `url` into `save` and pumps frames until its
    // callback came (the transfer runs in real time: at most 20 seconds).
    std::shared_ptr<TextureDownloader> Download(const std::string& url, const std::string& save,
                                                const std::string& tag = {}) {
        luab::Ref target;
        // An empty tag leaves the reference unset, which is the case without a target. The tag is
        // pasted into Lua source, so it must not contain a quote.
        if (!tag.empty()) {
            lua.DoString("tmpTarget = { tag = '" + tag + "' }");
            target = lua.GetTable("tmpTarget");
        }
        auto job = std::make_shared<TextureDownloader>(url, save, lua.GetFunction("onSaved"), target);
        // The count has to be read before the routine starts, or a callback arriving inside the
        // call would go unnoticed.
        const int64_t before = Saved();
        runner->StartRoutine(job->DownloadAndSaveToLocal(), "DownloadAndSaveToLocal");
        EXPECT_EQ(Saved(), before) << "the callback came inside the call";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (Saved() == before && std::chrono::steady_clock::now() < deadline) {
            driver.PumpFrames(1);
            // The pause gives the transfer real time between frames instead of spinning through
            // them.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // This is an EXPECT because gtest's ASSERT macros return without a value, which a function
        // returning the job cannot do.
        EXPECT_GT(Saved(), before) << "no callback";
        return job;
    }
    int64_t Saved() { return lua.DoString("return #saved")[0].AsInteger(); }
    std::string Last() { return lua.DoString("return saved[#saved]")[0].AsString(); }

    testsupport::HostDriver driver{"texture"};
    luab::State lua;
    std::shared_ptr<Runner> runner;
    testsupport::LoopbackHttpServer server;
    std::string folder;
};

TEST_F(TextureDownloaderTest, AWholeAnswerIsSavedAndTheCallbackGetsThePath) {
    const std::string body = testsupport::LoopbackHttpServer::RandomBody(200000, 7);
    server.Serve("/pics/a.png", body);
    const std::string save = folder + "/a.png";
    // The query plays no part in the names: the request is counted under "/pics/a.png" and
    // FileName gives "a.png".
    auto job = Download(server.Url("/pics/a.png?v=2"), save, "first");
    EXPECT_EQ(Last(), "first " + save);
    // Comparing digests keeps a failure message short where the bodies would print 200000 bytes.
    EXPECT_EQ(testsupport::LoopbackHttpServer::Md5Hex(testsupport::ReadFile(save)),
              testsupport::LoopbackHttpServer::Md5Hex(body));
    EXPECT_FALSE(fs::exists(save + TextureDownloader::kPartSuffix));
    EXPECT_EQ(job->FileName(), "a.png");
    EXPECT_EQ(server.RequestCount("/pics/a.png"), 1u);
    EXPECT_EQ(driver.Host().Records().Count("texture", "DownloadAndSaveToLocal"), 1u);

    // Without a target the callback gets the path alone.
    Download(server.Url("/pics/a.png"), folder + "/b.png");
    EXPECT_EQ(Last(), folder + "/b.png");
    EXPECT_TRUE(fs::exists(folder + "/b.png"));
}

// Every failure is logged, leaves nothing at the save path (not even a
// picture saved there before) and nothing beside it, and still reports.
TEST_F(TextureDownloaderTest, AFailedDownloadLeavesNoFileAndStillReports) {
    const std::string body = testsupport::LoopbackHttpServer::RandomBody(100000, 3);
    server.Serve("/missing.png", body, {.status = 404});
    // The connection closes after 40000 of 100000 bytes, so part of a picture has been sent when
    // the download fails.
    server.Serve("/cut.png", body, {.closeAfter = 40000});
    // A 204 is a success status that carries no content, so the status class alone does not decide
    // whether there is a picture.
    server.Serve("/moved.png", body, {.status = 204});
    struct Case {
        const char* name;
        std::string url;
    };
    const Case cases[] = {
        {"404", server.Url("/missing.png")},
        {"cut-off body", server.Url("/cut.png")},
        {"no picture in a 204", server.Url("/moved.png")},
        {"connection refused", "http://127.0.0.1:1/x.png"},
        {"unusable URL", "ftp://127.0.0.1/x.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string save = folder + "/pic.png";
        // The old file is written anew for each case, so its absence afterwards is the work of
        // that case's download.
        testsupport::WriteFile(save, "an older picture");
        testsupport::LogCapture logs;
        Download(c.url, save, "t");
        // The callback gets the same arguments as after a success, so a script has to look for the
        // file to tell the two apart.
        EXPECT_EQ(Last(), "t " + save);
        EXPECT_FALSE(fs::exists(save));
        EXPECT_FALSE(fs::exists(save + TextureDownloader::kPartSuffix));
        EXPECT_TRUE(logs.Contains("Failed to download '" + c.url + "'"));
    }
}

}  // namespace
