/*
 * Checks how remote version data replaces a package's registered data in two steps.
 * SyncRemoteVersionData settles the routing of the remote records, registers the remote data and,
 * when the package already had data, saves it as a pending file beside the installed one.
 * RefreshUpdateAssets then commits: it brings in the new bundles, deletes those without a remote
 * record and puts the version file in place. The registry and the download folder are the shared
 * state the checks look at. Further cases cover refused input, a save that fails, and a worker
 * thread reading records during a sync.
 */
#include <atomic>
#include <thread>

#include "VersionDiffFixture.h"
#include "content/CatalogueLock.h"
#include "update/AssetsVersionData.h"

namespace updatetest {
namespace {

class SyncRemoteVersionDataTest : public VersionDiffFixture {
protected:
    // A bundle's bytes by name and generation, so a changed bundle differs
    // in MD5 and size.
    static std::string Bytes(const std::string& name, int generation = 1) {
        return BundleBytes(name + std::string(static_cast<size_t>(generation), '+'));
    }
    // Puts the bundle in the download folder and returns a record that matches it. The name hides
    // the fixture's Downloaded, which turns a relative name into a path, so that one has to be
    // called with its class name in here.
    Record Downloaded(const std::string& name, int generation = 1) {
        Write(VersionDiffFixture::Downloaded(name), Bytes(name, generation));
        return MakeRecord(name, Bytes(name, generation), RountingType::Update);
    }
    static Record Remote(const std::string& name, int generation = 1,
                         RountingType routing = RountingType::Update) {
        return MakeRecord(name, Bytes(name, generation), routing);
    }
    std::string FileOf(const VersionPtr& version) {
        return VersionDiffFixture::Downloaded(version->NewVersionFileRelativePath());
    }
    VersionPtr ReadBack(const VersionPtr& version) { return ReadAt(FileOf(version)); }
    // The copy that waits beside the installed file until the commit.
    VersionPtr ReadPending(const VersionPtr& version) { return ReadAt(FileOf(version) + ".pending.data"); }
    // Reads into a fresh object. The check is an EXPECT because an ASSERT cannot be used in a
    // function that returns a value, so after a failed read the caller still gets an object and
    // the report shows the path.
    static VersionPtr ReadAt(const std::string& path) {
        auto read = std::make_shared<AssetBundleVersionInfo>();
        EXPECT_TRUE(read->DeserializeNew(path, false)) << path;
        return read;
    }
    static std::vector<std::string> RecordNames(const VersionPtr& version) {
        std::vector<std::string> names;
        for (const auto& record : version->InfoList()) names.push_back(record->assetBundleName);
        return names;
    }
    static RountingType RoutingOf(const std::string& name) {
        return AssetBundleVersionControl::Instance().GetAssetBundleInfo(name)->Rounting;
    }
};

// The sync changes nothing installed; the files the remote data no longer
// vouches for go at the commit, once the new ones are on the device.
TEST_F(SyncRemoteVersionDataTest, ADownloadedPackageDropsTheFilesTheRemoteDataNoLongerVouchesForAtTheCommit) {
    UseConfig({{"/", true}, {"/dlc1", false}});
    // The record is made from the whole bytes and the file is then replaced by three others, so
    // MD5 and size no longer match.
    auto damaged = Downloaded("dlc1/damaged.bndl");
    Write(VersionDiffFixture::Downloaded("dlc1/damaged.bndl"), "cut");
    Register(MakeVersion("/dlc1", {Downloaded("dlc1/keep.bndl"), Downloaded("dlc1/changed.bndl"),
                                   Downloaded("dlc1/dropped.bndl"), damaged}));
    // Against the registered data, keep is the same, changed has generation 2, dropped is missing,
    // damaged has the record its broken file fails to match, and new is known to the remote side
    // alone.
    auto remote =
        MakeVersion("/dlc1", {Remote("dlc1/keep.bndl"), Remote("dlc1/changed.bndl", 2),
                              Remote("dlc1/damaged.bndl"), Remote("dlc1/new.bndl", 1, RountingType::Web)});

    ASSERT_TRUE(Helper::SyncRemoteVersionData("/dlc1", remote));
    for (const char* kept : {"dlc1/keep.bndl", "dlc1/changed.bndl", "dlc1/dropped.bndl", "dlc1/damaged.bndl"})
        EXPECT_TRUE(Exists(VersionDiffFixture::Downloaded(kept))) << kept;
    EXPECT_EQ(testsupport::ReadFile(VersionDiffFixture::Downloaded("dlc1/changed.bndl")),
              Bytes("dlc1/changed.bndl"));
    // The remote records keep the routing they came with.
    EXPECT_EQ(remote->GetAssetInfo("dlc1/new.bndl")->Rounting, RountingType::Web);
    EXPECT_EQ(remote->GetAssetInfo("dlc1/keep.bndl")->Rounting, RountingType::Update);
    // Registered and routed; saved beside the installed file, not over it.
    auto& registry = AssetBundleVersionControl::Instance();
    EXPECT_EQ(registry.GetAssetBundleVersionInfo("/dlc1"), remote);
    EXPECT_EQ(registry.GetAssetBundleInfo("dlc1/new.bndl"), remote->GetAssetInfo("dlc1/new.bndl"));
    EXPECT_EQ(registry.GetAssetBundleInfo("dlc1/dropped.bndl"), nullptr);
    EXPECT_EQ(FileOf(remote), DownloadRoot() + "/assetconfig/new_versiondata_dlc1.bytes");
    EXPECT_FALSE(Exists(FileOf(remote)));
    EXPECT_EQ(RecordNames(ReadPending(remote)), RecordNames(remote));

    const std::string save = Scratch("save");
    // The save folder holds what a download would have brought: the second generation of changed,
    // a whole damaged, and new. The file of keep already matches its remote record and is not
    // needed.
    Write(save + "/dlc1/changed.bndl", Bytes("dlc1/changed.bndl", 2));
    Write(save + "/dlc1/damaged.bndl", Bytes("dlc1/damaged.bndl"));
    Write(save + "/dlc1/new.bndl", Bytes("dlc1/new.bndl"));
    FrameWork::AssetsVersionData list(std::vector<std::string>{});
    ASSERT_TRUE(list.RefreshUpdateAssets(remote, save));
    EXPECT_EQ(testsupport::ReadFile(VersionDiffFixture::Downloaded("dlc1/changed.bndl")),
              Bytes("dlc1/changed.bndl", 2));
    for (const char* kept : {"dlc1/keep.bndl", "dlc1/damaged.bndl", "dlc1/new.bndl"})
        EXPECT_TRUE(remote->GetAssetInfo(kept)->IsExist()) << kept;
    EXPECT_FALSE(Exists(VersionDiffFixture::Downloaded("dlc1/dropped.bndl")));
    EXPECT_EQ(RecordNames(ReadBack(remote)), RecordNames(remote));
    EXPECT_FALSE(Exists(FileOf(remote) + ".pending.data"));
    EXPECT_FALSE(Exists(FileOf(remote) + ".journal.data"));
}

TEST_F(SyncRemoteVersionDataTest, ABuiltInPackageKeepsItsFilesAndCarriesTheRoutingOver) {
    UseConfig({{"/", true}});
    Register(MakeVersion("/", {MakeRecord("a.bndl", Bytes("a.bndl"), RountingType::Local),
                               MakeRecord("b.bndl", Bytes("b.bndl"), RountingType::Local),
                               Downloaded("u.bndl"), Downloaded("gone.bndl")}));
    // b.bndl is registered as Local although a file of that name lies in the download folder; the
    // sync must leave that file alone.
    Write(VersionDiffFixture::Downloaded("b.bndl"), "an old download of b");
    auto remote =
        MakeVersion("", {Remote("a.bndl", 1, RountingType::Web), Remote("b.bndl", 2, RountingType::Web),
                         Remote("u.bndl", 1, RountingType::Web), Remote("c.bndl", 1, RountingType::Local)});

    ASSERT_TRUE(Helper::SyncRemoteVersionData("/", remote));
    // The remote routing is not taken over here. a.bndl has the same bytes as the local record and
    // stays Local; b.bndl moved to generation 2 and becomes Update; u.bndl was Update already;
    // c.bndl is new to the device and becomes Update even though it came in as Local.
    EXPECT_EQ(RoutingOf("a.bndl"), RountingType::Local);
    EXPECT_EQ(RoutingOf("b.bndl"), RountingType::Update);
    EXPECT_EQ(RoutingOf("u.bndl"), RountingType::Update);
    EXPECT_EQ(RoutingOf("c.bndl"), RountingType::Update);
    for (const char* kept : {"b.bndl", "u.bndl", "gone.bndl"})
        EXPECT_TRUE(Exists(VersionDiffFixture::Downloaded(kept))) << kept;
    EXPECT_EQ(remote->PackagePathName, "/");
    // Routing is settled before the pending copy is saved; in the other order the file would say
    // Web for a.bndl.
    EXPECT_EQ(ReadPending(remote)->GetAssetInfo("a.bndl")->Rounting, RountingType::Local);
}

// The unchanged set made from the local records shares them with the
// registered data; adopting it must not leave packaged bundles routed to
// the download folder.
TEST_F(SyncRemoteVersionDataTest, AdoptingTheUnchangedSetKeepsPackagedBundlesPackaged) {
    UseConfig({{"/", true}});
    auto local =
        MakeVersion("/", {MakeRecord("a.bndl", Bytes("a.bndl"), RountingType::Local), Downloaded("u.bndl"),
                          MakeRecord("b.bndl", Bytes("b.bndl"), RountingType::Local)});
    Register(local);
    auto remote = MakeVersion("/", {Remote("a.bndl"), Remote("u.bndl"), Remote("b.bndl", 2)});
    auto unchanged = Helper::GenHotUpdateMainVersion(local, remote);
    ASSERT_EQ(RecordNames(unchanged), (std::vector<std::string>{"a.bndl", "u.bndl"}));
    // One object in both lists, so writing Update into the unchanged set would also change the
    // registered record the old routing is read from.
    EXPECT_EQ(unchanged->GetAssetInfo("a.bndl"), local->GetAssetInfo("a.bndl"));

    ASSERT_TRUE(Helper::SyncRemoteVersionData("/", unchanged));
    EXPECT_EQ(RoutingOf("a.bndl"), RountingType::Local);
    EXPECT_EQ(RoutingOf("u.bndl"), RountingType::Update);
}

TEST_F(SyncRemoteVersionDataTest, WithoutRemoteDataOrAPathItemItAnswersFalseAndChangesNothing) {
    UseConfig({{"/", true}});
    // The data is registered but its path is not in the config, so the missing path item is what
    // causes the refusal.
    auto unlisted = MakeVersion("/unlisted", {Downloaded("x.bndl")});
    Register(unlisted);
    auto remote = MakeVersion("/unlisted", {Remote("y.bndl")});
    EXPECT_FALSE(Helper::SyncRemoteVersionData("/unlisted", remote));
    EXPECT_FALSE(Helper::SyncRemoteVersionData("/unlisted", nullptr));
    EXPECT_FALSE(Helper::SyncRemoteVersionData("", remote));
    EXPECT_EQ(AssetBundleVersionControl::Instance().GetAssetBundleVersionInfo("/unlisted"), unlisted);
    EXPECT_TRUE(Exists(VersionDiffFixture::Downloaded("x.bndl")));
    EXPECT_FALSE(Exists(FileOf(remote)));
    EXPECT_EQ(remote->GetAssetInfo("y.bndl")->Rounting, RountingType::Update);
}

// Remote data whose read failed holds no records; adopting it would delete
// every downloaded bundle of the package.
TEST_F(SyncRemoteVersionDataTest, RemoteDataThatDidNotReadIsRefused) {
    UseConfig({{"/dlc1", false}});
    auto current = MakeVersion("/dlc1", {Downloaded("dlc1/x.bndl")});
    Register(current);
    auto broken = std::make_shared<AssetBundleVersionInfo>("/dlc1");
    // The length is passed because the bytes contain zeros; without it the string would end after
    // the first byte.
    ASSERT_FALSE(broken->DeserializeNew(std::string("\x01\x00\x00\x00\x40\x00\x00\x00", 8)));
    EXPECT_FALSE(Helper::SyncRemoteVersionData("/dlc1", broken));
    EXPECT_TRUE(Exists(VersionDiffFixture::Downloaded("dlc1/x.bndl")));
    EXPECT_EQ(AssetBundleVersionControl::Instance().GetAssetBundleVersionInfo("/dlc1"), current);
    EXPECT_TRUE(Reported("did not read"));
}

TEST_F(SyncRemoteVersionDataTest, APackageTheDeviceNeverHadIsSavedAndRegistered) {
    UseConfig({{"/", true}, {"/dlc2", false}});
    auto remote = MakeVersion("/dlc2", {Remote("dlc2/z.bndl")});
    ASSERT_TRUE(Helper::SyncRemoteVersionData("/dlc2", remote));
    EXPECT_EQ(AssetBundleVersionControl::Instance().GetAssetBundleInfo("dlc2/z.bndl"),
              remote->GetAssetInfo("dlc2/z.bndl"));
    // With no earlier data registered, the list goes straight to the installed name, which is why
    // ReadBack finds it without a commit.
    EXPECT_EQ(RecordNames(ReadBack(remote)), (std::vector<std::string>{"dlc2/z.bndl"}));
}

TEST_F(SyncRemoteVersionDataTest, AFileThatCannotBeSavedAnswersFalseAndKeepsTheOldFile) {
    UseConfig({{"/dlc1", false}});
    auto current = MakeVersion("/dlc1", {Downloaded("dlc1/x.bndl")});
    ASSERT_TRUE(current->SerializeNew(&AssetBundleVersionControl::DownLoadPathOf));
    Register(current);
    std::string before = testsupport::ReadFile(FileOf(current));
    // Throwing here makes the save fail before the new file takes the old one's name.
    FrameWork::ContentFile::BeforeRename = [](const std::string&) { throw std::runtime_error("disk full"); };
    auto remote = MakeVersion("/dlc1", {Remote("dlc1/x.bndl"), Remote("dlc1/y.bndl")});
    // False reports the failed save and does not mean the sync was undone: the remote data is
    // registered by then.
    EXPECT_FALSE(Helper::SyncRemoteVersionData("/dlc1", remote));
    EXPECT_EQ(testsupport::ReadFile(FileOf(current)), before);
    // The registry matches the files on the device.
    EXPECT_EQ(AssetBundleVersionControl::Instance().GetAssetBundleVersionInfo("/dlc1"), remote);
}

TEST_F(SyncRemoteVersionDataTest, ARecordNameThatLeavesTheDownloadFolderDeletesNothing) {
    UseConfig({{"/dlc1", false}});
    const std::string relative = DownloadRoot() + "/../../x";
    const std::string absolute = Scratch("abs/x");
    auto current = MakeVersion("/dlc1", {Downloaded("dlc1/x.bndl")});
    for (const auto& [name, path] :
         {std::pair{std::string("../../x"), relative}, std::pair{absolute, absolute}}) {
        Write(path, "not ours");
        auto evil = MakeRecord(name, "not ours", RountingType::Update);
        // Goes around Helper::AddAssetInfo, which refuses such names, so the bad records do get
        // into the registered data.
        current->Infos()->Add(evil->assetBundleName, evil);  // as a script could
    }
    Register(current);
    // No remote records at all, so all three local ones are up for deletion at the commit.
    auto remote = MakeVersion("/dlc1", {});
    ASSERT_TRUE(Helper::SyncRemoteVersionData("/dlc1", remote));
    EXPECT_TRUE(Exists(VersionDiffFixture::Downloaded("dlc1/x.bndl")));
    FrameWork::AssetsVersionData list(std::vector<std::string>{});
    ASSERT_TRUE(list.RefreshUpdateAssets(remote, Scratch("save")));
    EXPECT_TRUE(Exists(relative));
    EXPECT_TRUE(Exists(absolute));
    // The ordinary file is deleted, which shows the deletion did run and passed over the two
    // others because of their names.
    EXPECT_FALSE(Exists(VersionDiffFixture::Downloaded("dlc1/x.bndl")));
    EXPECT_TRUE(logs.Contains("Failed to join '../../x'"));
    EXPECT_TRUE(logs.Contains("Failed to join '" + absolute + "'"));
}

// Workers read the registry's records under the catalogue lock while the
// main thread diffs and adopts; run under ThreadSanitizer this catches a
// change made outside the lock.
TEST_F(SyncRemoteVersionDataTest, RecordsChangeUnderTheCatalogueLockWhileWorkersReadThem) {
    UseConfig({{"/", true}});
    auto local =
        MakeVersion("/", {MakeRecord("a.bndl", Bytes("a.bndl"), RountingType::Local), Downloaded("u.bndl")});
    Register(local);
    std::atomic<bool> stop{false};
    std::atomic<long> reads{0};
    std::thread worker([&] {
        auto& registry = AssetBundleVersionControl::Instance();
        while (!stop) {
            // Taken anew on each pass and held while the records are read. Letting go in between
            // gives the main thread its turn to change them.
            auto guard = FrameWork::CatalogueLock::Read();
            for (const char* name : {"a.bndl", "u.bndl"})
                if (auto record = registry.GetAssetBundleInfo(name))
                    reads += static_cast<long>(record->Rounting) + 1;
        }
    });
    for (int round = 0; round < 20; ++round) {
        // Generations alternate, 1 in round 0, 2 in round 1, 1 in round 2, so from round 1 on
        // a.bndl differs from the data registered the round before and the sync has a change to
        // work on.
        auto remote = MakeVersion("/", {Remote("a.bndl", round % 2 + 1), Remote("u.bndl")});
        Helper::Diff(AssetBundleVersionControl::Instance().GetAssetBundleVersionInfo("/"), remote, "");
        Helper::GenHotUpdateMainVersion(AssetBundleVersionControl::Instance().GetAssetBundleVersionInfo("/"),
                                        remote);
        ASSERT_TRUE(Helper::SyncRemoteVersionData("/", remote));
    }
    // The worker uses these locals by reference, so it is stopped and joined before the function
    // ends.
    stop = true;
    worker.join();
    EXPECT_GT(reads.load(), 0);
}

}  // namespace
}  // namespace updatetest
