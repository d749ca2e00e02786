// An update's commit and the start after a cut: whatever moment an update
// ends at, the next start finds either the installed data with its bundles
// or the new data with its bundles, never a mix, and nothing left pending.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>

#include "VersionDiffFixture.h"
#include "content/AssetBundleRouting.h"
#include "content/PendingVersionData.h"
#include "platform/host/Preferences.h"
#include "update/AssetsVersionData.h"

namespace updatetest {
namespace {

using FrameWork::PendingVersionData;

constexpr int kCutCode = 42;

class UpdateCommitTest : public VersionDiffFixture {
protected:
    void SetUp() override {
        VersionDiffFixture::SetUp();
        UseConfig({{"/", true}, {"/dlc1", false}});
        auto installed = MakeVersion("/dlc1", {Installed("dlc1/same.bndl"), Installed("dlc1/one.bndl"),
                                               Installed("dlc1/two.bndl"), Installed("dlc1/dropped.bndl")});
        Register(installed);
        AssetBundleVersionControl::Instance().OverrideVersionConfig(installed);
        save = Scratch("save");
    }
    void Fresh() {
        TearDown();
        SetUp();
    }
    void TearDown() override {
        PendingVersionData::AfterStep = nullptr;
        FrameWork::FileHelper::AfterFolderFileMoved = nullptr;
        VersionDiffFixture::TearDown();
    }

    // Plain bytes are enough: the commit checks sizes and digests, it opens
    // no bundle. Each generation has its own size.
    static std::string Bytes(const std::string& name, int generation) {
        return name + std::string(static_cast<size_t>(generation) * 7, '#');
    }
    Record Installed(const std::string& name) {
        Write(Downloaded(name), Bytes(name, 1));
        return MakeRecord(name, Bytes(name, 1), RountingType::Update);
    }
    // Version 2: one and two changed, dropped gone, new added.
    static VersionPtr Version2() {
        auto version = MakeVersion(
            "/dlc1", {MakeRecord("dlc1/same.bndl", Bytes("dlc1/same.bndl", 1), RountingType::Update),
                      MakeRecord("dlc1/one.bndl", Bytes("dlc1/one.bndl", 2), RountingType::Update),
                      MakeRecord("dlc1/two.bndl", Bytes("dlc1/two.bndl", 2), RountingType::Update),
                      MakeRecord("dlc1/new.bndl", Bytes("dlc1/new.bndl", 1), RountingType::Update)});
        version->m_PathVersion = "2";
        return version;
    }
    const std::map<std::string, int>& Fetched() const {
        static const std::map<std::string, int> files{
            {"dlc1/one.bndl", 2}, {"dlc1/two.bndl", 2}, {"dlc1/new.bndl", 1}};
        return files;
    }

    // The scripts' steps: sync, download into the save folder, commit.
    void Sync() {
        remote = Version2();
        ASSERT_TRUE(Helper::SyncRemoteVersionData("/dlc1", remote));
    }
    void Download(const std::string& folder) {
        for (const auto& [name, generation] : Fetched()) Write(folder + "/" + name, Bytes(name, generation));
    }
    bool Commit() {
        FrameWork::AssetsVersionData list(std::vector<std::string>{});
        return list.RefreshUpdateAssets(remote, save);
    }

    static std::string InstalledName() { return "assetconfig/new_versiondata_dlc1.bytes"; }
    std::string PendingFile() const { return PendingVersionData::PendingPath(InstalledName()); }
    std::string JournalFile() const { return PendingVersionData::JournalPath(InstalledName()); }

    // Runs `work` in a child process that ends itself (no clean-up of any
    // kind) at the `count`th passing of the seam `step`; true when it ended
    // there.
    static bool CutAt(const std::string& step, int count, const std::function<void()>& work) {
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            int seen = 0;
            auto cut = [step, count, &seen](std::string_view at) {
                if (at == step && ++seen == count) _exit(kCutCode);
            };
            PendingVersionData::AfterStep = cut;
            FrameWork::FileHelper::AfterFolderFileMoved = [cut](const std::string&) { cut("hot move"); };
            work();
            _exit(step == "end" ? kCutCode : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == kCutCode;
    }

    // A start: the registry loads from the device. Its version, and that
    // every bundle it routes to the download folder is there whole.
    std::string Start() {
        LoadCatalogue();
        auto data = AssetBundleVersionControl::Instance().GetAssetBundleVersionInfo("/dlc1");
        if (!data) return "none";
        for (const auto& record : data->InfoList()) {
            if (record->Rounting != RountingType::Update) continue;
            const std::string file = Downloaded(record->assetBundleName);
            EXPECT_TRUE(Exists(file)) << file;
            if (!Exists(file)) continue;
            EXPECT_EQ(FrameWork::FileHelper::fileSize(file), static_cast<int64_t>(record->size)) << file;
            EXPECT_EQ(FrameWork::FileHelper::md5file(file), record->md5key) << file;
        }
        return data->m_PathVersion.value_or("");
    }

    std::string save;
    VersionPtr remote;
};

// Each cut, from the downloads to the end of the commit: the installed
// version until the journal exists, the new one from then on.
TEST_F(UpdateCommitTest, ACutAtAnyStepOfTheUpdateLeavesAStartableDevice) {
    struct Case {
        const char* step;
        int count;
        const char* version;
    } cases[] = {
        {"downloads", 1, "1"}, {"journal", 1, "2"}, {"promote", 1, "2"},
        {"move", 1, "2"},      {"move", 2, "2"},    {"end", 1, "2"},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " #" + std::to_string(c.count));
        if (!first) Fresh();
        first = false;
        const bool cut = CutAt(c.step, c.count, [&] {
            Sync();
            Download(save);
            if (std::string(c.step) == "downloads") _exit(kCutCode);
            Commit();
        });
        ASSERT_TRUE(cut);
        EXPECT_EQ(Start(), c.version);
        EXPECT_FALSE(Exists(PendingFile()));
        EXPECT_FALSE(Exists(JournalFile()));
        if (std::string(c.version) == "2") {
            EXPECT_FALSE(Exists(Downloaded("dlc1/dropped.bndl")));
            EXPECT_EQ(Read(Downloaded("dlc1/one.bndl")), Bytes("dlc1/one.bndl", 2));
        } else {
            EXPECT_EQ(Read(Downloaded("dlc1/one.bndl")), Bytes("dlc1/one.bndl", 1));
            EXPECT_TRUE(Exists(Downloaded("dlc1/dropped.bndl")));
        }
        // A healthy run afterwards completes the update.
        Sync();
        Download(save);
        EXPECT_TRUE(Commit());
        EXPECT_EQ(Start(), "2");
    }
}

// Files fetched into the hot-update folder move in at the next start; a
// cut after the first of them leaves the preferences set, so the start
// after finishes the move and then installs the waiting data.
TEST_F(UpdateCommitTest, ACutDuringTheStartUpHotUpdateMoveFinishesAtTheNextStart) {
    auto& prefs = Host().Prefs();
    Sync();
    Download(FrameWork::PathTool::TempDownLoadPath("5"));
    prefs.SetInt(FrameWork::AssetBundleRouting::HOTLOCALSAVEKEY, 5);
    prefs.SetInt(std::string(FrameWork::AssetBundleRouting::HOTLOCALMOVEKEY) + "5", 1);
    prefs.Save();
    ASSERT_TRUE(CutAt("hot move", 1, [] { FrameWork::AssetBundleRouting::Instance().MoveTempHotFile(); }));
    EXPECT_TRUE(Exists(PendingFile()));

    FrameWork::AssetBundleRouting::Instance().MoveTempHotFile();
    EXPECT_EQ(prefs.GetInt(FrameWork::AssetBundleRouting::HOTLOCALSAVEKEY, 0), 0);
    EXPECT_EQ(Start(), "2");
    EXPECT_FALSE(Exists(PendingFile()));
}

TEST_F(UpdateCommitTest, EveryNeededFileIsCheckedBeforeAnyMoves) {
    const std::string installedBefore = Read(PendingVersionData::InstalledPath(InstalledName()));
    Sync();
    Download(save);
    Write(save + "/dlc1/two.bndl", "cut");  // fails its size check
    EXPECT_FALSE(Commit());
    for (const auto& [name, generation] : Fetched()) EXPECT_TRUE(Exists(save + "/" + name)) << name;
    EXPECT_EQ(Read(Downloaded("dlc1/one.bndl")), Bytes("dlc1/one.bndl", 1));
    EXPECT_FALSE(Exists(Downloaded("dlc1/new.bndl")));
    EXPECT_TRUE(Exists(Downloaded("dlc1/dropped.bndl")));
    EXPECT_EQ(Read(PendingVersionData::InstalledPath(InstalledName())), installedBefore);
    EXPECT_FALSE(Exists(JournalFile()));
    // The failed download is reported at the next start, which reads the
    // installed data.
    EXPECT_EQ(Start(), "1");
    EXPECT_TRUE(Reported("Discarded the pending version data"));
}

// A pending copy without a journal at start-up: promoted when its bundles
// are all in place, kept while the hot-update move is unfinished,
// discarded otherwise; an override install drops it with any journal.
TEST_F(UpdateCommitTest, APendingCopyAloneIsPromotedKeptOrDiscardedAtStartUp) {
    Sync();
    Download(DownloadRoot());  // as the scripts could have put them
    EXPECT_EQ(Start(), "2");
    EXPECT_FALSE(Exists(PendingFile()));

    Fresh();
    Sync();
    auto& prefs = Host().Prefs();
    prefs.SetInt(FrameWork::AssetBundleRouting::HOTLOCALSAVEKEY, 3);
    prefs.SetInt(std::string(FrameWork::AssetBundleRouting::HOTLOCALMOVEKEY) + "3", 1);
    EXPECT_EQ(Start(), "1");
    EXPECT_TRUE(Exists(PendingFile()));
    prefs.SetInt(FrameWork::AssetBundleRouting::HOTLOCALSAVEKEY, 0);
    EXPECT_EQ(Start(), "1");
    EXPECT_FALSE(Exists(PendingFile()));
    EXPECT_TRUE(Reported("Discarded the pending version data"));

    Fresh();
    Sync();
    PendingVersionData::WriteJournal(InstalledName(), {save, {"dlc1/one.bndl"}, {}});
    FrameWork::AssetBundleRouting::Instance().OverrideInstall = true;
    AssetBundleVersionControl::LoadBundleInfoConfig("/dlc1", "assetconfig/versiondata_dlc1.bytes", false);
    FrameWork::AssetBundleRouting::Instance().OverrideInstall = false;
    EXPECT_FALSE(Exists(PendingFile()));
    EXPECT_FALSE(Exists(JournalFile()));
}

// While a copy is pending, its other writes go to it, not over the
// installed file.
TEST_F(UpdateCommitTest, WritesWhileACopyIsPendingGoToTheCopy) {
    const std::string installedBefore = Read(PendingVersionData::InstalledPath(InstalledName()));
    Sync();
    Helper::AddAssetInfo("/dlc1", MakeRecord("dlc1/extra.bndl", "x", RountingType::Update));
    Helper::RefreshVersionInfo(remote, "/dlc1");
    EXPECT_EQ(Read(PendingVersionData::InstalledPath(InstalledName())), installedBefore);
    auto pending = std::make_shared<AssetBundleVersionInfo>();
    ASSERT_TRUE(pending->DeserializeNew(PendingFile(), false));
    EXPECT_NE(pending->GetAssetInfo("dlc1/extra.bndl"), nullptr);
}

// A bundle that would land on the framework's own files is refused when
// the version data is read, and nothing is written.
TEST_F(UpdateCommitTest, BundleNamesOfTheFrameworksOwnFilesAreRefused) {
    const char* names[] = {"assetconfig/new_versiondata.bytes",
                           "assetconfig/versiondata.bytes",
                           "assetconfig/new_versiondata_dlc1.bytes",
                           "assetconfig/versiondata_dlc1.bytes",
                           "assetconfig/splitPackage.data",
                           "assetconfig/new_versiondata_dlc1.bytes.pending.data",
                           "assetconfig/new_versiondata_dlc1.bytes.journal.data",
                           "hotDownloadPath/x.bndl",
                           "tempDownloadPath/x.bndl"};
    auto listing = [&] {
        std::set<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(DownloadRoot()))
            files.insert(entry.path().string() + ":" +
                         (entry.is_regular_file() ? std::to_string(fs::file_size(entry.path())) : "dir"));
        return files;
    };
    const auto before = listing();
    for (const char* name : names) {
        SCOPED_TRACE(name);
        auto evil = MakeVersion("/dlc1", {MakeRecord(name, "evil", RountingType::Update)});
        const std::string file = Scratch("evil.bytes");
        ASSERT_TRUE(evil->SerializeVersionNew(file));
        auto read = std::make_shared<AssetBundleVersionInfo>("/dlc1");
        EXPECT_FALSE(read->DeserializeNew(Read(file)));
        EXPECT_FALSE(Helper::SyncRemoteVersionData("/dlc1", read));
        Helper::AddAssetInfo("/dlc1", MakeRecord(name, "evil", RountingType::Update));
    }
    EXPECT_EQ(listing(), before);
    EXPECT_EQ(AssetBundleVersionControl::Instance().GetAssetBundleInfo("hotDownloadPath/x.bndl"), nullptr);
    // Ordinary names still read.
    auto plain = MakeVersion("/dlc1", {MakeRecord("assetconfig/other.bytes", "ok", RountingType::Update)});
    ASSERT_TRUE(plain->SerializeVersionNew(Scratch("plain.bytes")));
    EXPECT_TRUE(
        std::make_shared<AssetBundleVersionInfo>("/dlc1")->DeserializeNew(Read(Scratch("plain.bytes"))));
}

// A downloaded bundle whose file went missing is loaded from the packaged
// copy when that is the same bundle; otherwise it is reported by name.
TEST_F(UpdateCommitTest, AMissingDownloadedBundleFallsBackToAnIdenticalPackagedCopy) {
    auto packaged =
        MakeVersion("/dlc1", {MakeRecord("dlc1/same.bndl", Bytes("dlc1/same.bndl", 1), RountingType::Local),
                              MakeRecord("dlc1/one.bndl", Bytes("dlc1/one.bndl", 9), RountingType::Local)});
    ASSERT_TRUE(packaged->SerializeNew(PackagedRoot() + "/" + InstalledName(), false));
    fs::remove(Downloaded("dlc1/same.bndl"));
    Write(Downloaded("dlc1/one.bndl"), "short");
    LoadCatalogue();
    auto& registry = AssetBundleVersionControl::Instance();
    EXPECT_EQ(registry.GetAssetBundleInfo("dlc1/same.bndl")->Rounting, RountingType::Local);
    EXPECT_EQ(registry.GetAssetBundleInfo("dlc1/one.bndl")->Rounting, RountingType::Update);
    EXPECT_TRUE(Reported("the bundle 'dlc1/one.bndl' is routed to '" + Downloaded("dlc1/one.bndl") +
                         "', but the file has 5 bytes"));
    // In memory only: the file on the device still routes it as downloaded.
    auto stored = std::make_shared<AssetBundleVersionInfo>();
    ASSERT_TRUE(stored->DeserializeNew(PendingVersionData::InstalledPath(InstalledName()), false));
    EXPECT_EQ(stored->GetAssetInfo("dlc1/same.bndl")->Rounting, RountingType::Update);
}

// With no usable main Lua bundle the start cannot go on; the registry says
// which bundle, which file and why, for the start-up's failure message.
TEST_F(UpdateCommitTest, AnUnusableMainLuaBundleIsNamedWithItsFileAndWhy) {
    UseConfig({{"/", true}});
    auto main = MakeVersion("/", {MakeRecord("lua/lua64.bndl", "new lua", RountingType::Update)});
    Register(main);
    AssetBundleVersionControl::Instance().OverrideVersionConfig(main);
    LoadCatalogue();
    EXPECT_EQ(AssetBundleVersionControl::Instance().MainLuaBundleProblem(),
              "the bundle 'lua/lua64.bndl' is routed to '" + Downloaded("lua/lua64.bndl") +
                  "', but the file is missing, and the application package holds no copy with its MD5");
    Write(Downloaded("lua/lua64.bndl"), "new lua");
    LoadCatalogue();
    EXPECT_EQ(AssetBundleVersionControl::Instance().MainLuaBundleProblem(), "");
}

}  // namespace
}  // namespace updatetest
