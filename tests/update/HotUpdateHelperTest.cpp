/*
 * Updates a simulated device from version to version through the same Lua calls a game script
 * makes, and checks files, routing and saved version data afterwards. A script fetches the
 * server's version data, computes the diff, starts the download and, in the task's done callback,
 * refreshes the installed assets. The C++ side pumps frames until the Lua table "events" holds a
 * note beginning with "done". Lua globals such as remote, list and task carry state between script
 * runs, so a rerun must first let the ended list go and join its workers. The second fixture
 * repeats the threaded flow under server faults and accepts just two outcomes, a complete update
 * or intact installed content.
 */
#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "VersionDiffFixture.h"
#include "content/AssetBundleRouting.h"
#include "content/ContentBindings.h"
#include "support/LoopbackHttpServer.h"
#include "update/DownloadConfig.h"
#include "update/DownloadHandler.h"
#include "update/DownloadHost.h"
#include "update/DownloadInfoFile.h"
#include "update/DownloadWorker.h"
#include "update/HotUpdateHelper.h"
#include "update/OneThreadSynchronizationContext.h"
#include "update/PathWebRequestCenter.h"
#include "update/SimpleRequestFactory.h"
#include "update/SimpleWebRequest.h"
#include "update/UpdateBindings.h"

namespace updatetest {
namespace {

using namespace std::chrono_literals;
using FrameWork::DownloadHost;
using FrameWork::HotUpdateHelper;
using FrameWork::PathWebRequestCenter;
using FrameWork::HttpDownLoad::DownloadConfig;
using FrameWork::HttpDownLoad::DownloadInfoFile;
using FrameWork::HttpDownLoad::OneThreadSynchronizationContext;
using testsupport::LoopbackHttpServer;

// A device whose downloaded package "/dlc1" holds three bundles, a content
// server announcing its next version (one bundle changed, one new, one
// dropped, one unchanged), the download host and the web-request centre on
// the application object, and real Lua over the bindings.
class HotUpdateHelperTest : public VersionDiffFixture {
protected:
    void SetUp() override {
        VersionDiffFixture::SetUp();
        // The settings are static, so values changed by an earlier test would otherwise still
        // apply here. TearDown restores them again.
        DownloadConfig::Restore();
        auto app = Host().CreateObject("App");
        downloads = app->AddComponent<DownloadHost>();
        // SetInstance receives a raw pointer. The shared_ptr members keep both components alive,
        // and TearDown clears the instances before the members are destroyed.
        DownloadHost::SetInstance(downloads.get());
        webRequests = app->AddComponent<PathWebRequestCenter>();
        PathWebRequestCenter::SetInstance(webRequests.get());

        UseConfig({{"/", true}, {"/dlc1", false}});
        // The order matters: version 1 must be installed before sameBefore is taken, since that
        // route is the reference for the bundle the update must not move.
        InstallVersion("1");
        ServeRemote("2");
        sameBefore = FrameWork::AssetBundleRouting::Instance().RoutingPath("dlc1/same.bndl");

        FrameWork::RegisterContentBindings(Lua());
        FrameWork::RegisterUpdateBindings(Lua());
        // The paths enter Lua inside single-quoted strings, so they must contain no quote or
        // backslash.
        Lua().DoString("BASE = '" + server.Url("/cdn/") + "' FETCH = '" + Scratch("fetch") + "' SAVE = '" +
                       Scratch("save") + "' TEMP = '" + FrameWork::PathTool::TempDownLoadPath() + "'");
        // NewTask notes "done" before it calls onOk, but both happen inside one callback, so the
        // C++ side never sees the note without the effects of onOk. onOk runs only when the task
        // reports success. FetchRemote blocks until the data is there and raises a Lua error when
        // it is not.
        Lua().DoString(R"(
            H = FrameWork.AssetBundleVersionControlHelper
            U = FrameWork.HotUpdateHelper
            D = FrameWork.HttpDownLoad
            events = {}
            function note(s) events[#events + 1] = s end
            -- The version data as the server has it.
            function FetchRemote()
                local got = D.HttpFacade.DownloadDataAsync(BASE .. 'assetconfig/versiondata_dlc1.bytes',
                    D.DownloadHandler())
                assert(got.DownloadComplete, 'version data did not arrive')
                local remote = FrameWork.AssetBundleVersionInfo('/dlc1')
                assert(remote:DeserializeNew(got.Buffer), 'version data did not read')
                return remote
            end
            function NewTask(onOk)
                local task = FrameWork.DownloadTask()
                task.OnLuaTaskStep = function(info) note('step ' .. info.fileName) end
                task.OnLuaTaskFailed = function(info) note('failed ' .. info.fileName) end
                task.OnLuaTaskDone = function(t, ok)
                    note('done ' .. tostring(ok))
                    if ok then onOk() end
                end
                return task
            end
        )");
    }
    void TearDown() override {
        // The server stops first, so that no worker is left waiting for one of its answers when
        // the join comes. Cancelling precedes the last queue update, the instances are cleared
        // while the components still exist, and the base fixture goes last because callbacks may
        // still use its Lua state.
        server.Stop();
        FrameWork::HttpDownLoad::DownloadWorker::JoinRetired();
        DownloadHost::CancelAllTask();
        DownloadHost::SpeedLimitDispose();
        OneThreadSynchronizationContext::Instance().Update();
        PathWebRequestCenter::SetInstance(nullptr);
        DownloadHost::SetInstance(nullptr);
        DownloadConfig::Restore();
        VersionDiffFixture::TearDown();
    }

    // Registered and saved, as an earlier update would have left it.
    void InstallVersion(const std::string& version) {
        // The registered entry is removed first, so a reinstall after a completed update does not
        // build on the newer version's entry.
        AssetBundleVersionControl::Instance().RemoveAssetBunldeVersionInfo("/dlc1");
        // Installed also writes the bundle files, so this call puts generation 1 back on disk,
        // including the bundle an update had dropped.
        auto installed =
            MakeVersion("/dlc1", {Installed("dlc1/same.bndl", 1), Installed("dlc1/changed.bndl", 1),
                                  Installed("dlc1/dropped.bndl", 1)});
        installed->m_PathVersion = version;
        Register(installed);
        // Registering changes only memory. This call saves the data, which is what LoadCatalogue
        // reads back when a test plays the next start.
        AssetBundleVersionControl::Instance().OverrideVersionConfig(installed);
    }
    // The server's next version: one bundle changed, one new, one dropped,
    // one unchanged; bundles below "android/<version>/".
    void ServeRemote(const std::string& version, uint32_t changedSize = 0) {
        // Remote builds records without touching the device. The dropped bundle is dropped simply
        // by being absent from this list.
        auto remote = MakeVersion("/dlc1", {Remote("dlc1/same.bndl", 1), Remote("dlc1/changed.bndl", 2),
                                            Remote("dlc1/new.bndl", 1)});
        remote->m_PathVersion = version;
        // Only the recorded size changes, while the served bytes and their digest stay as they
        // are. Zero keeps the true size.
        if (changedSize) remote->GetAssetInfo("dlc1/changed.bndl")->size = changedSize;
        const std::string file = Scratch("server/versiondata_dlc1.bytes");
        fs::create_directories(fs::path(file).parent_path());
        // ASSERT leaves this helper only, not the calling test. The test would go on with whatever
        // the server held before.
        ASSERT_TRUE(remote->SerializeVersionNew(file));
        server.Serve("/cdn/assetconfig/versiondata_dlc1.bytes", Read(file));
        // The served bytes come from the same cache as the records above, so their sizes and
        // digests agree unless changedSize is given.
        for (const auto& [name, generation] : {std::pair<std::string, int>{"dlc1/same.bndl", 1},
                                               {"dlc1/changed.bndl", 2},
                                               {"dlc1/new.bndl", 1}})
            server.Serve("/cdn/android/" + version + "/" + name, Bytes(name, generation));
    }
    // The ended list disposed and its workers gone.
    void Settle() {
        // The first frames let the host dispose the ended list, the join then waits for its
        // workers, and the last frame handles what they queued while ending.
        driver->PumpFrames(2);
        FrameWork::HttpDownLoad::DownloadWorker::JoinRetired();
        driver->PumpFrames(1);
    }
    // Back to the installed version after an update ended: the ended
    // list's workers gone, the download folder and the registry as before.
    void Reinstall(const std::string& version = "1") {
        // The workers must be gone before any file is removed, or one of them could write into the
        // folders just cleaned.
        Settle();
        fs::remove_all(Scratch("save"));
        fs::remove(Downloaded("dlc1/new.bndl"));
        // Pending and journal files left by a failed update would carry its state into the next
        // case.
        for (const char* suffix : {".pending.data", ".journal.data"})
            fs::remove(Downloaded("assetconfig/new_versiondata_dlc1.bytes") + suffix);
        InstallVersion(version);
        // Without this, a "done" note from the previous update would end the next wait at once.
        Run("events = {}");
    }

    // Made once per name and generation: an archive carries its time, so
    // bytes made a second apart would differ.
    std::string Bytes(const std::string& name, int generation) {
        // The generation is written as plus signs: generation 2 of "dlc1/changed.bndl" has the key
        // "dlc1/changed.bndl++". Tests store their own bytes under such keys, and must do so
        // before ServeRemote or Reinstall uses them.
        const std::string key = name + std::string(static_cast<size_t>(generation), '+');
        auto [it, fresh] = bytes.try_emplace(key);
        // Bytes that a test placed under the key are kept, because only a newly added entry is
        // filled in.
        if (fresh) it->second = BundleBytes(key);
        return it->second;
    }
    Record Installed(const std::string& name, int generation) {
        // Unlike Remote, this also writes the bundle into the download folder, so the record
        // describes a file that exists.
        Write(Downloaded(name), Bytes(name, generation));
        return MakeRecord(name, Bytes(name, generation), RountingType::Update);
    }
    Record Remote(const std::string& name, int generation) {
        return MakeRecord(name, Bytes(name, generation), RountingType::Update);
    }
    std::vector<luab::Value> Run(const std::string& code) { return Lua().DoString(code); }
    // at(0) throws when the expression returns no value, so a broken script expression fails the
    // test instead of reading past the end.
    luab::Value Eval(const std::string& expression) { return Run("return " + expression).at(0); }
    // Frames (which drain the main-thread queue) until the scripts noted
    // the end of the download.
    bool FramesUntilDone() {
        const auto end = std::chrono::steady_clock::now() + 30s;
        // The pattern matches "done true" and "done false" alike, so a true result says that the
        // download ended, not that it succeeded. Callers check the outcome themselves. After 30
        // seconds the wait gives up and returns false.
        while (Eval("(function() for _, e in ipairs(events) do if e:find('^done') then return true end end "
                    "return false end)()")
                   .AsBool() == false) {
            if (std::chrono::steady_clock::now() > end) return false;
            driver->PumpFrames(1);
            // The short sleep leaves processor time to the download threads instead of spinning on
            // frames.
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    std::string RoutingPath(const std::string& name) {
        return FrameWork::AssetBundleRouting::Instance().RoutingPath(name);
    }
    // What the acceptance asks of a completed update.
    void ExpectUpdated() {
        EXPECT_EQ(RoutingPath("dlc1/changed.bndl"), Downloaded("dlc1/changed.bndl"));
        EXPECT_EQ(Read(RoutingPath("dlc1/changed.bndl")), Bytes("dlc1/changed.bndl", 2));
        EXPECT_EQ(RoutingPath("dlc1/new.bndl"), Downloaded("dlc1/new.bndl"));
        EXPECT_EQ(Read(RoutingPath("dlc1/new.bndl")), Bytes("dlc1/new.bndl", 1));
        EXPECT_FALSE(Exists(Downloaded("dlc1/dropped.bndl")));
        // An unchanged bundle must keep the very route it had before the update, not merely one
        // with equal content.
        EXPECT_EQ(RoutingPath("dlc1/same.bndl"), sameBefore);
        EXPECT_EQ(Read(RoutingPath("dlc1/same.bndl")), Bytes("dlc1/same.bndl", 1));
        EXPECT_TRUE(Helper::CheckPackageAssetIsFullCompleted("/dlc1"));
    }

    LoopbackHttpServer server;
    std::shared_ptr<DownloadHost> downloads;
    std::shared_ptr<PathWebRequestCenter> webRequests;
    // Route of the unchanged bundle as taken in SetUp, compared again in ExpectUpdated.
    std::string sameBefore;
    std::map<std::string, std::string> bytes;
};

TEST_F(HotUpdateHelperTest, TheThreadedFlowFromTheScripts) {
    // This flow syncs the version data before the bundles are fetched and only refreshes in the
    // done callback. The files land in SAVE, and RefreshUpdateAssets must be given that same
    // folder.
    Run(R"(
        remote = FetchRemote()
        list = H.GetPackageAssetVersionData(remote)
        diffCount = list.VersionDiffFile:FileCount()
        synced = H.SyncRemoteVersionData('/dlc1', remote)
        task = NewTask(function() refreshed = list:RefreshUpdateAssets(SAVE, {'/dlc1'}) end)
        handle = U.SimpleDownload(task, BASE, 2, list.VersionDiffFile, SAVE, 2)
    )");
    // Two files, the changed bundle and the new one. The unchanged bundle needs no transfer and
    // the dropped one has nothing to fetch.
    EXPECT_EQ(Eval("diffCount").AsInteger(), 2);
    EXPECT_TRUE(Eval("synced").AsBool());
    EXPECT_TRUE(Eval("handle ~= nil").AsBool());
    ASSERT_TRUE(FramesUntilDone());
    EXPECT_EQ(Eval("events[#events]").AsString(), "done true")
        << Eval("table.concat(events, ',')").AsString();
    EXPECT_TRUE(Eval("refreshed").AsBool());
    EXPECT_EQ(server.RequestCount("/cdn/android/2/dlc1/same.bndl"), 0u);
    ExpectUpdated();
}

TEST_F(HotUpdateHelperTest, TheWebRequestFlowFromTheScripts) {
    // Here the sync waits for the done callback, so a failed download never reaches it. No target
    // folder is passed (nil), the files go to the temporary download folder, and the refresh
    // therefore reads from TEMP.
    Run(R"(
        remote = FetchRemote()
        list = H.GetPackageAssetVersionData(remote)
        task = NewTask(function()
            synced = H.SyncRemoteVersionData('/dlc1', remote)
            refreshed = list:RefreshUpdateAssets(TEMP, {'/dlc1'})
        end)
        handle = U.ExecuteHotUpdateDownLoad(task, BASE, 2, list.VersionDiffFile, 2, nil)
    )");
    EXPECT_TRUE(Eval("handle ~= nil").AsBool());
    ASSERT_TRUE(FramesUntilDone());
    EXPECT_TRUE(Eval("synced").AsBool()) << Eval("table.concat(events, ',')").AsString();
    EXPECT_TRUE(Eval("refreshed").AsBool());
    ExpectUpdated();
}

TEST_F(HotUpdateHelperTest, AThreadedUpdateCutOffMidwayLeavesNoPartialFileAndCompletesWhenRunAgain) {
    testsupport::HttpBehaviour cut;
    // The connection closes after 20 bytes of new.bndl, and the single attempt set below leaves no
    // second chance.
    cut.closeAfter = 20;
    server.SetBehaviour("/cdn/android/2/dlc1/new.bndl", cut);
    DownloadConfig::RetryCount = 1;
    // Both runs use this one script, so the second differs only in the server's behaviour. It
    // empties events itself, which keeps the second wait from seeing the end of the first run.
    const std::string update = R"(
        events = {}
        remote = FetchRemote()
        list = H.GetPackageAssetVersionData(remote)
        H.SyncRemoteVersionData('/dlc1', remote)
        task = NewTask(function() refreshed = list:RefreshUpdateAssets(SAVE, {'/dlc1'}) end)
        handle = U.SimpleDownload(task, BASE, 2, list.VersionDiffFile, SAVE, 2)
    )";
    Run(update);
    ASSERT_TRUE(FramesUntilDone());
    EXPECT_NE(Eval("table.concat(events, ',')").AsString().find("done false"), std::string::npos);
    // Routing points into the download folder, where nothing partial lies:
    // the installed bundles stay until the update commits.
    EXPECT_FALSE(Exists(RoutingPath("dlc1/new.bndl")));
    // changed.bndl may already have arrived whole in SAVE. The installed copy is still generation
    // 1, because the refresh runs only after a successful end.
    EXPECT_EQ(Read(RoutingPath("dlc1/changed.bndl")), Bytes("dlc1/changed.bndl", 1));
    // The sync has already registered version 2, whose new bundle is not on the device, so the
    // package counts as incomplete.
    EXPECT_FALSE(Helper::CheckPackageAssetIsFullCompleted("/dlc1"));

    // The list reports its failure while its other worker may still be on
    // changed.bndl; a rerun started then would find that download running.
    // The host disposes the ended list on its next frame; then its workers end.
    driver->PumpFrames(2);
    FrameWork::HttpDownLoad::DownloadWorker::JoinRetired();
    driver->PumpFrames(1);
    // A default behaviour removes the fault, so the rerun meets a healthy server.
    server.SetBehaviour("/cdn/android/2/dlc1/new.bndl", {});
    Run(update);
    ASSERT_TRUE(FramesUntilDone());
    EXPECT_EQ(Eval("events[#events]").AsString(), "done true");
    ExpectUpdated();
}

TEST_F(HotUpdateHelperTest, AWebRequestUpdateCutOffMidwayLeavesTheInstalledContentAsItWas) {
    testsupport::HttpBehaviour cut;
    cut.closeAfter = 20;
    server.SetBehaviour("/cdn/android/2/dlc1/new.bndl", cut);
    // Kept as a pointer and compared as one below: the registry must still hold this very object,
    // not a fresh one with equal content.
    const auto installed = AssetBundleVersionControl::Instance().GetAssetBundleVersionInfo("/dlc1");
    const std::string dataFile = Downloaded("assetconfig/new_versiondata_dlc1.bytes");
    // The file may not exist; an empty string then stands for its absence both here and in the
    // later comparison.
    const std::string dataBefore = Exists(dataFile) ? Read(dataFile) : "";
    Run(R"(
        remote = FetchRemote()
        list = H.GetPackageAssetVersionData(remote)
        task = NewTask(function() H.SyncRemoteVersionData('/dlc1', remote) end)
        U.ExecuteHotUpdateDownLoad(task, BASE, 2, list.VersionDiffFile, 2, nil)
    )");
    ASSERT_TRUE(FramesUntilDone());
    EXPECT_NE(Eval("table.concat(events, ',')").AsString().find("done false"), std::string::npos);
    EXPECT_EQ(AssetBundleVersionControl::Instance().GetAssetBundleVersionInfo("/dlc1"), installed);
    EXPECT_EQ(Exists(dataFile) ? Read(dataFile) : "", dataBefore);
    for (const char* name : {"dlc1/same.bndl", "dlc1/changed.bndl", "dlc1/dropped.bndl"})
        EXPECT_EQ(Read(Downloaded(name)), Bytes(name, 1)) << name;

    // The next start reads the same catalogue back.
    LoadCatalogue();
    EXPECT_TRUE(Helper::CheckPackageAssetIsFullCompleted("/dlc1"));
    EXPECT_EQ(RoutingPath("dlc1/changed.bndl"), Downloaded("dlc1/changed.bndl"));
    // The saved catalogue never learned of the new bundle, so looking it up gives null after the
    // reload.
    EXPECT_EQ(AssetBundleVersionControl::Instance().GetAssetBundleInfo("dlc1/new.bndl"), nullptr);
}

TEST_F(HotUpdateHelperTest, VersionChecksAgainstTheInstalledVersions) {
    struct Case {
        const char* installed;
        const char* server;
        bool newer;
    } cases[] = {
        {"1.2.9", "1.2.10", true}, {"1.2", "1.2.0", true},    {"1.2.0", "1.2", false},
        {"1.2.3", "1.2.3", false}, {"2.0", "1.9.9.9", false}, {"1.0.0.1", "1.0.0.2", true},
        {" 1.2 ", "1.3", true},
    };
    auto main = MakeVersion("/", {});
    Register(main);
    for (const auto& c : cases) {
        // main is the registered object itself, so changing its field changes the installed
        // version that the check reads.
        main->m_PackVersion = c.installed;
        EXPECT_EQ(HotUpdateHelper::CheckForceCoreUpdata(c.server), c.newer)
            << c.installed << " vs " << c.server;
    }
    main->m_PackVersion = "1.2.9";
    // An empty server version is logged and answered with false, while the malformed ones below
    // throw.
    EXPECT_FALSE(HotUpdateHelper::CheckForceCoreUpdata(""));
    EXPECT_TRUE(logs.Contains("serverConfig.ForcedUpdate.packageVersion is nil"));
    // A version needs two to four parts, each a plain number: one part, five parts, a letter, an
    // empty part and a minus sign are all refused.
    for (const char* bad : {"1", "1.2.3.4.5", "1.x", "1..2", "-1.2", "1.2."})
        EXPECT_THROW(HotUpdateHelper::CheckForceCoreUpdata(bad), std::invalid_argument) << bad;

    main->m_PathVersion = "9";
    // The script may pass a number as well as a string. Against "9", both 15 and '10' count as
    // newer, which a comparison as text would deny.
    EXPECT_TRUE(Eval("U.CheckSelectHotUpdate(15)").AsBool());
    EXPECT_TRUE(Eval("U.CheckForceHotUpdata('10')").AsBool());
    EXPECT_FALSE(Eval("U.CheckSelectHotUpdate('9')").AsBool());
    EXPECT_FALSE(Eval("U.CheckSelectHotUpdate(nil)").AsBool());
    EXPECT_THROW(HotUpdateHelper::CheckSelectHotUpdate("15x"), std::invalid_argument);
    // pcall turns the C++ exception into a Lua error, and select(2, ...) picks out its message.
    EXPECT_NE(Eval("select(2, pcall(U.CheckForceCoreUpdata, 'one.two'))").AsString().find("is not a version"),
              std::string::npos);
    main->m_PackVersion.reset();
    EXPECT_FALSE(HotUpdateHelper::CheckForceCoreUpdata("9.9"));
    // The patch version is still "9" here, yet without an installed pack version this check
    // answers false too.
    EXPECT_FALSE(HotUpdateHelper::CheckForceHotUpdata("15"));
}

TEST_F(HotUpdateHelperTest, DownloadRecordsFromADiff) {
    // The null entry in the middle is skipped, so three entries give two records and changed.bndl
    // becomes the second.
    auto diff = std::make_shared<FrameWork::VersionDiffFile>(
        std::make_shared<FrameWork::VersionDiffFile::BundleList>(FrameWork::VersionDiffFile::BundleList{
            Remote("dlc1/new.bndl", 1), nullptr, Remote("dlc1/changed.bndl", 2)}));
    auto records = HotUpdateHelper::GetDownloadList("http://cdn/", "", "/save", diff);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 2u);
    auto* first = dynamic_cast<DownloadInfoFile*>((*records)[0].get());
    ASSERT_NE(first, nullptr);
    // With an empty version its folder is left out entirely, so no double slash appears. With "7"
    // the URL below has "android/7/" instead.
    EXPECT_EQ(first->Url, "http://cdn/android/dlc1/new.bndl");
    EXPECT_EQ(first->FilePath, "/save/dlc1/new.bndl");
    EXPECT_EQ(first->TrimmedPath, "dlc1/new.bndl");
    EXPECT_EQ(first->MD5, Remote("dlc1/new.bndl", 1)->md5key);
    EXPECT_EQ(first->ContentLength.load(), Remote("dlc1/new.bndl", 1)->size);
    EXPECT_FALSE(first->RequestRange);

    // No folder at all selects the temporary download folder, while an empty string, used further
    // down, leaves the bare bundle name as the path.
    auto toTemp = HotUpdateHelper::GenHotUpdateDownList("http://cdn/", "7", diff, std::nullopt);
    ASSERT_EQ(toTemp.size(), 2u);
    EXPECT_EQ(toTemp[1]->Url, "http://cdn/android/7/dlc1/changed.bndl");
    EXPECT_EQ(toTemp[1]->FilePath, FrameWork::PathTool::CombineTempDownloadPath("dlc1/changed.bndl"));
    EXPECT_EQ(HotUpdateHelper::GenHotUpdateDownList("u/", "", diff, std::string())[0]->FilePath,
              "dlc1/new.bndl");
    // A null diff throws here, whereas GetDownloadList logs it and returns nothing, as checked
    // below.
    EXPECT_THROW(HotUpdateHelper::GenHotUpdateDownList("u/", "", nullptr, std::nullopt),
                 std::invalid_argument);

    // Names from version data never lead out of the target folder.
    auto leaving =
        std::make_shared<FrameWork::VersionDiffFile>(std::make_shared<FrameWork::VersionDiffFile::BundleList>(
            FrameWork::VersionDiffFile::BundleList{Remote("../../outside.bndl", 1)}));
    EXPECT_THROW(HotUpdateHelper::GetDownloadList("u/", "", "/save", leaving), FrameWork::UnsafePathError);
    EXPECT_THROW(HotUpdateHelper::GenHotUpdateDownList("u/", "", leaving, std::nullopt),
                 FrameWork::UnsafePathError);

    EXPECT_FALSE(HotUpdateHelper::GetDownloadList("u/", "", "/save", nullptr));
    EXPECT_TRUE(logs.Contains("GetDownloadList, VersionDiffFile is null."));
    EXPECT_FALSE(HotUpdateHelper::GetDownloadList("u/", "", "/save",
                                                  std::make_shared<FrameWork::VersionDiffFile>(nullptr)));
    EXPECT_TRUE(logs.Contains("GetDownloadList, VersionDiffFile Get Files is null."));
    // A null record list, which is what GetDownloadList returns on failure, gives a null handle
    // and a log line, so a caller can pass the result on and test only the handle.
    EXPECT_EQ(HotUpdateHelper::ExecuteSimpleDownload(nullptr, std::nullopt, 2), nullptr);
    EXPECT_TRUE(logs.Contains("SimpleDownload.GetDownloadList downloadList is null"));

    // A route function from the scripts names the URLs.
    Run("diff = FrameWork.VersionDiffFile({H.Diff(nil, FetchRemote()):QueryByIndex(0)})");
    // Only the start is checked. The download is left to TearDown, which stops the server and
    // joins the workers.
    EXPECT_TRUE(Eval("U.SimpleDownloadExtension(nil, diff, function(info) return BASE .. 'x/' .. "
                     "info.assetBundleName end, SAVE, 1) ~= nil")
                    .AsBool());
}

TEST_F(HotUpdateHelperTest, AnEmptyDiffOnTheThreadedPathEndsTrueAtTheNextDrain) {
    Run(R"(
        task = NewTask(function() end)
        empty = FrameWork.VersionDiffFile({})
        handle = U.SimpleDownload(task, BASE, '', empty, SAVE, 2)
    )");
    // Nothing may be reported from inside SimpleDownload itself, even with nothing to fetch, so a
    // script can store the handle before its done callback runs.
    EXPECT_TRUE(Eval("#events == 0").AsBool());
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (Eval("#events").AsInteger() == 0 && std::chrono::steady_clock::now() < end) {
        driver->PumpFrames(1);
        std::this_thread::sleep_for(1ms);
    }
    // The joined text is compared whole, so an extra step, failure or second end note would fail
    // the test.
    EXPECT_EQ(Eval("table.concat(events, ',')").AsString(), "done true");
}

TEST_F(HotUpdateHelperTest, RequestsByKind) {
    using T = FrameWork::SimpleRequestFactory::WebRequestType;
    EXPECT_TRUE(Eval("U.GetSafeServerConfigRequest() == nil").AsBool());
    EXPECT_EQ(HotUpdateHelper::GetSafeServerConfigRequest(), nullptr);
    EXPECT_NE(HotUpdateHelper::GetSafeDataFileRequest(), nullptr);
    EXPECT_NE(HotUpdateHelper::GetSafeTextFileRequest(), nullptr);
    EXPECT_NE(HotUpdateHelper::GetSafePackageConfigRequest(), nullptr);
    EXPECT_NE(HotUpdateHelper::GetSafeVersionDataRequestEx(), nullptr);
    EXPECT_NE(HotUpdateHelper::GetSafePackageConfigRequestEx(), nullptr);
    // The threaded factory has no text request and answers null, while the plain factory does
    // provide one to the script below.
    EXPECT_EQ(FrameWork::SimpleThreadRequestFactory::GetRequest(T::TextFile), nullptr);
    // 9 is used as a value outside the known kinds. It must give null instead of an exception.
    EXPECT_EQ(FrameWork::SimpleRequestFactory::GetRequest(static_cast<T>(9)), nullptr);
    EXPECT_TRUE(Eval("FrameWork.SimpleRequestFactory.GetRequest(FrameWork.SimpleRequestFactory."
                     "WebRequestType.TextFile) "
                     "~= nil")
                    .AsBool());
    // The check is needed with debugging off and both bundle mode and hot update on. Turning
    // bundle mode off alone is enough to make it unnecessary.
    config->DebugMode = false;
    config->ResBundleMode = true;
    config->HotUpdate = true;
    EXPECT_TRUE(HotUpdateHelper::NeedResCheck());
    config->ResBundleMode = false;
    EXPECT_FALSE(HotUpdateHelper::NeedResCheck());
}

// The threaded flow of the scripts against a misbehaving server, ending in
// one of two states only: the update installed, or (after a failure) the
// installed content whole at the next start.
class MisbehavingServerTest : public HotUpdateHelperTest {
protected:
    void SetUp() override {
        HotUpdateHelperTest::SetUp();
        // Three attempts let a fault limited to the first one or two requests recover. The 400 ms
        // timeouts lie well below the 1500 ms delays and stalls used in the cases, so those
        // attempts fail instead of waiting them out.
        DownloadConfig::RetryCount = 3;
        DownloadConfig::TimeoutMS = 400;
        DownloadConfig::ReadWriteTimeoutMs = 400;
        // pcall catches the error FetchRemote raises and turns it into a "done false" note, so
        // failed version data ends the wait just like a failed bundle. The version folder is taken
        // from the fetched data, which lets the same function serve updates to 2 and to 3.
        Run(R"(
            function Update()
                events = {}
                local fetched, got = pcall(FetchRemote)
                if not fetched then note('done false: ' .. tostring(got)) return end
                remote = got
                list = H.GetPackageAssetVersionData(remote)
                H.SyncRemoteVersionData('/dlc1', remote)
                task = NewTask(function() refreshed = list:RefreshUpdateAssets(SAVE, {'/dlc1'}) end)
                U.SimpleDownload(task, BASE, remote.m_PathVersion, list.VersionDiffFile, SAVE, 2)
            end
        )");
    }
    // Runs the update to its end; the slowest frame in milliseconds.
    // Nanoseconds the calling thread has waited on the run queue so far.
    static long long RunQueueWaitNs() {
        // The second number in this file is the time spent waiting for a processor. If the file
        // cannot be read, the result stays 0 and nothing is subtracted from the frame time.
        std::ifstream in("/proc/thread-self/schedstat");
        long long onCpu = 0;
        long long waiting = 0;
        in >> onCpu >> waiting;
        return waiting;
    }
    double UpdateTimed() {
        // Update fetches the version data with a blocking call, so it stays outside the timing.
        // Only the frames pumped afterwards are measured.
        Run("Update()");
        double slowest = 0;
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (!Eval("(function() for _, e in ipairs(events) do if e:find('^done') then return true end end "
                     "return false end)()")
                    .AsBool()) {
            if (std::chrono::steady_clock::now() > end) {
                // ADD_FAILURE records the failure and goes on, which a function returning a value
                // needs, as the fatal ASSERT macros work only in void functions.
                ADD_FAILURE() << "the update did not end";
                break;
            }
            // A frame's time less what this thread spent waiting for a
            // processor: a loaded machine preempts the test, which is not
            // the frame blocking.
            const auto start = std::chrono::steady_clock::now();
            const long long queuedBefore = RunQueueWaitNs();
            driver->PumpFrames(1);
            // Nanoseconds to milliseconds: a frame of 12 ms that waited 5000000 ns for a processor
            // counts as 7 ms.
            const double queued = static_cast<double>(RunQueueWaitNs() - queuedBefore) / 1e6;
            slowest = std::max(
                slowest,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() -
                    queued);
            std::this_thread::sleep_for(1ms);
        }
        return slowest;
    }
    // Compares the entire note, so "done false" and its longer form with an error message do not
    // count.
    bool Completed() {
        return Eval(
                   "(function() for _, e in ipairs(events) do if e == 'done true' then return "
                   "true end end return false end)()")
            .AsBool();
    }
    // The next start reads the installed version and finds all of it.
    void ExpectInstalledStarts(const std::string& version) {
        // Reloading replaces what is in memory with what was saved, so the checks below judge what
        // a restarted program would find.
        LoadCatalogue();
        auto data = AssetBundleVersionControl::Instance().GetAssetBundleVersionInfo("/dlc1");
        ASSERT_TRUE(data);
        EXPECT_EQ(data->m_PathVersion.value_or(""), version);
        EXPECT_TRUE(Helper::CheckPackageAssetIsFullCompleted("/dlc1"));
        // The files are generation 1 whatever version is named, because InstallVersion writes the
        // same bundles for "1" and "2" and changes just the label.
        for (const char* name : {"dlc1/same.bndl", "dlc1/changed.bndl", "dlc1/dropped.bndl"})
            EXPECT_EQ(Read(Downloaded(name)), Bytes(name, 1)) << name;
        EXPECT_FALSE(Exists(Downloaded("assetconfig/new_versiondata_dlc1.bytes.pending.data")));
    }
};

TEST_F(MisbehavingServerTest, EachFaultOfTheChangedBundleCompletesOrLeavesTheInstalledContent) {
    // Large enough that the body faults fall inside it.
    bytes["dlc1/changed.bndl++"] = LoopbackHttpServer::RandomBody(64 * 1024, 11);
    // Serves version 2 again, because SetUp published it with the earlier bytes and the new ones
    // need a matching record and digest.
    ServeRemote("2");
    using testsupport::HttpBehaviour;
    auto make = [](auto set) {
        HttpBehaviour b;
        set(b);
        return b;
    };
    struct Case {
        const char* name;
        HttpBehaviour behaviour;
        bool completes;
    };
    // The last column follows from the three attempts: a fault on the first one or two requests
    // leaves a good one, and a lasting fault leaves none. "trickled" completes because 65536 bytes
    // in pieces of 8192 make 8 pieces, and each 30 ms pause stays under the 400 ms read timeout.
    const Case cases[] = {
        {"404", make([](HttpBehaviour& b) { b.status = 404; }), false},
        {"500 twice", make([](HttpBehaviour& b) { b.status = 500, b.onlyFirst = 2; }), true},
        {"truncated", make([](HttpBehaviour& b) { b.declareExtra = 100; }), false},
        {"corrupt once", make([](HttpBehaviour& b) { b.corrupt = true, b.onlyFirst = 1; }), true},
        {"corrupt", make([](HttpBehaviour& b) { b.corrupt = true; }), false},
        {"closed once", make([](HttpBehaviour& b) { b.closeAfter = 4096, b.onlyFirst = 1; }), true},
        {"closed", make([](HttpBehaviour& b) { b.closeAfter = 4096; }), false},
        {"slow headers", make([](HttpBehaviour& b) { b.headerDelayMs = 1500; }), false},
        {"trickled", make([](HttpBehaviour& b) { b.trickleBytes = 8192, b.trickleDelayMs = 30; }), true},
        {"stalled", make([](HttpBehaviour& b) { b.stallAfter = 4096, b.stallMs = 1500; }), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from version 1, so the result of one fault cannot hide or cause
        // that of the next.
        Reinstall();
        server.SetBehaviour("/cdn/android/2/dlc1/changed.bndl", c.behaviour);
        // The faults hold the network for 1.5 s; a frame that waited on it
        // would show that, far above what a loaded machine's page faults add.
        EXPECT_LT(UpdateTimed(), 250.0);
        EXPECT_EQ(Completed(), c.completes) << Eval("table.concat(events, ',')").AsString();
        if (Completed()) {
            ExpectUpdated();
            EXPECT_EQ(Read(Downloaded("dlc1/changed.bndl")), Bytes("dlc1/changed.bndl", 2));
        } else {
            // The update can report its failure while another worker still runs, so the workers
            // must end before the files are compared.
            Settle();
            ExpectInstalledStarts("1");
        }
    }
    // A record whose size no file can have never completes.
    server.SetBehaviour("/cdn/android/2/dlc1/changed.bndl", {});
    Reinstall();
    // 0xFFFFFFFF, or 4294967295 bytes, is written into the record only. The bytes and the digest
    // still match, so the size alone has to prevent completion.
    ServeRemote("2", 0xFFFFFFFFu);
    UpdateTimed();
    EXPECT_FALSE(Completed());
    Settle();
    ExpectInstalledStarts("1");
}

TEST_F(MisbehavingServerTest, AFaultOfTheVersionDataNeverChangesTheDevice) {
    using testsupport::HttpBehaviour;
    auto make = [](auto set) {
        HttpBehaviour b;
        set(b);
        return b;
    };
    // No expected outcome is listed, since some faults recover ("500 twice" succeeds at the third
    // attempt) and the fetch has no digest to test a corrupt body against. What counts is that the
    // device ends in one of the two whole states.
    const std::pair<const char*, HttpBehaviour> cases[] = {
        {"404", make([](HttpBehaviour& b) { b.status = 404; })},
        {"500 twice", make([](HttpBehaviour& b) { b.status = 500, b.onlyFirst = 2; })},
        {"truncated", make([](HttpBehaviour& b) { b.declareExtra = 100; })},
        {"corrupt", make([](HttpBehaviour& b) { b.corrupt = true; })},
        {"closed", make([](HttpBehaviour& b) { b.closeAfter = 40; })},
        {"slow headers", make([](HttpBehaviour& b) { b.headerDelayMs = 1500; })},
        {"stalled", make([](HttpBehaviour& b) { b.stallAfter = 40, b.stallMs = 1500; })},
    };
    for (const auto& [name, behaviour] : cases) {
        SCOPED_TRACE(name);
        Reinstall();
        server.SetBehaviour("/cdn/assetconfig/versiondata_dlc1.bytes", behaviour);
        // The slowest frame is ignored here: the fault hits the blocking fetch, which happens
        // outside the measured frames.
        UpdateTimed();
        if (Completed()) {
            ExpectUpdated();
        } else {
            Settle();
            ExpectInstalledStarts("1");
        }
    }
}

// The size check alone cannot tell a changed bundle of the same size from
// the installed one: it is fetched all the same.
TEST_F(MisbehavingServerTest, WithoutTheMd5CheckAChangedBundleOfTheSameSizeIsFetched) {
    // The test proves nothing with the MD5 check switched on, so it stops at once if that default
    // changes.
    ASSERT_FALSE(config->DownLoadMD5Check);
    // Both generations get 5000 bytes of different content. SetUp has already installed and served
    // the earlier bytes, so ServeRemote and Reinstall must both run again after this.
    bytes["dlc1/changed.bndl+"] = LoopbackHttpServer::RandomBody(5000, 1);
    bytes["dlc1/changed.bndl++"] = LoopbackHttpServer::RandomBody(5000, 2);
    ServeRemote("2");
    Reinstall();
    UpdateTimed();
    ASSERT_TRUE(Completed()) << Eval("table.concat(events, ',')").AsString();
    // One request shows that the bundle was really fetched, not taken as unchanged because its
    // size matched.
    EXPECT_EQ(server.RequestCount("/cdn/android/2/dlc1/changed.bndl"), 1u);
    EXPECT_EQ(FrameWork::FileHelper::md5file(Downloaded("dlc1/changed.bndl")),
              LoopbackHttpServer::Md5Hex(Bytes("dlc1/changed.bndl", 2)));
    LoadCatalogue();
    EXPECT_EQ(AssetBundleVersionControl::Instance().GetAssetBundleInfo("dlc1/changed.bndl")->md5key,
              LoopbackHttpServer::Md5Hex(Bytes("dlc1/changed.bndl", 2)));
}

TEST_F(MisbehavingServerTest, AFailedUpdateFromVersion2To3KeepsVersion2AndALaterHealthyOneCompletes) {
    ServeRemote("3");
    // Version 2 differs from version 1 in its label only, so the update to 3 again has one
    // changed, one new and one dropped bundle.
    Reinstall("2");
    testsupport::HttpBehaviour missing;
    missing.status = 404;
    server.SetBehaviour("/cdn/android/3/dlc1/changed.bndl", missing);
    UpdateTimed();
    ASSERT_FALSE(Completed());
    // Tried again in the same run, against the data that did not install.
    Settle();
    server.SetBehaviour("/cdn/android/3/dlc1/changed.bndl", {});
    Run("events = {}");
    UpdateTimed();
    ASSERT_TRUE(Completed()) << Eval("table.concat(events, ',')").AsString();
    ExpectUpdated();
    LoadCatalogue();
    EXPECT_EQ(AssetBundleVersionControl::Instance().GetAssetBundleVersionInfo("/dlc1")->m_PathVersion, "3");

    // And across a start: the failure leaves 2, the next start's update 3.
    Reinstall("2");
    server.SetBehaviour("/cdn/android/3/dlc1/changed.bndl", missing);
    UpdateTimed();
    ASSERT_FALSE(Completed());
    Settle();
    // This reloads the catalogue, so the update below starts from saved data and not from what the
    // failed attempt left in memory.
    ExpectInstalledStarts("2");
    server.SetBehaviour("/cdn/android/3/dlc1/changed.bndl", {});
    Run("events = {}");
    UpdateTimed();
    ASSERT_TRUE(Completed());
    ExpectUpdated();
}

}  // namespace
}  // namespace updatetest
