/*
 * Checks the helper calls that validate, measure and delete the files of a package, and the one
 * that reads the network state. Tests put files in the download folder, register versions whose
 * records describe them, or do both, and then compare the helper's answer with that mix. SetUp
 * configures "/" and "/dlc1", so a question about "/dlc2" concerns a package that has neither a
 * path item nor a version. A version has to be registered before the helper is asked about it,
 * because a configured path alone gives nothing to validate.
 */
#include <climits>

#include "VersionDiffFixture.h"

namespace updatetest {
namespace {

// One package of each kind of record: packaged, downloaded and intact,
// downloaded but missing with an intact copy under the temporary tag "9",
// downloaded but damaged, and one only on the web.
class IntegrityTest : public VersionDiffFixture {
protected:
    void SetUp() override {
        VersionDiffFixture::SetUp();
        UseConfig({{"/", true}, {"/dlc1", false}});
    }
    // The order of the records matters, since the name lists that validation returns are compared
    // in this order. Each record is made from the full bytes, so the files written above can
    // disagree with it.
    VersionPtr MixedPackage(const std::string& path) {
        std::string p = BundleBytes("packaged"), i = BundleBytes("intact!"), m = BundleBytes("missing!!"),
                    d = BundleBytes("damaged!!!");
        Write(Downloaded("intact.bndl"), i);
        Write(Temp("9", "missing.bndl"), m);
        // Leaving out the first byte makes the file one byte shorter than the bytes its record was
        // made from: it exists but cannot match.
        Write(Downloaded("damaged.bndl"), d.substr(1));
        auto version = MakeVersion(path, {MakeRecord("packaged.bndl", p, RountingType::Local),
                                          MakeRecord("intact.bndl", i, RountingType::Update),
                                          MakeRecord("missing.bndl", m, RountingType::Update),
                                          MakeRecord("damaged.bndl", d, RountingType::Update),
                                          MakeRecord("web.bndl", "w", RountingType::Web)});
        Register(version);
        return version;
    }
    static uint32_t SizeOf(const VersionPtr& version, const std::string& name) {
        return version->GetAssetInfo(name)->size;
    }
};

TEST_F(IntegrityTest, ValidationListsMissingAndDamagedFilesAndCountsATemporaryCopy) {
    MixedPackage("/");
    // "/dlc1" is configured but has no registered version here, and the answer is a null list, not
    // an empty one.
    EXPECT_EQ(Helper::ValidateVersionDataFile("/dlc1", ""), nullptr);
    // With the tag "9" the temporary copy of missing.bndl counts as present. The next call does
    // not name that tag, so the same file is listed again.
    EXPECT_EQ(Names(Helper::ValidateVersionDataFile("/", "9")),
              (std::vector<std::string>{"damaged.bndl", "web.bndl"}));
    EXPECT_EQ(Names(Helper::ValidateVersionDataFile("/", "")),
              (std::vector<std::string>{"missing.bndl", "damaged.bndl", "web.bndl"}));
}

TEST_F(IntegrityTest, CompletenessOfOneAndOfSeveralPackages) {
    std::string a = BundleBytes("a");
    Write(Downloaded("dlc1/a.bndl"), a);
    // A Local record needs no file in the download folder, so "/" is complete although p.bndl is
    // not written anywhere.
    Register(MakeVersion("/", {MakeRecord("p.bndl", "p", RountingType::Local)}));
    auto dlc = MakeVersion("/dlc1", {MakeRecord("dlc1/a.bndl", a, RountingType::Update)});
    Register(dlc);
    EXPECT_TRUE(Helper::CheckPackageAssetIsFullCompleted("/"));
    EXPECT_TRUE(Helper::CheckPackageAssetIsFullCompleted("/dlc1"));
    EXPECT_FALSE(Helper::CheckPackageAssetIsFullCompleted("/dlc2"));
    // A table is complete only if each path in it is. "/dlc2" has no version, so it turns the
    // second answer to false.
    EXPECT_TRUE(Helper::CheckPackageAssetIsFullCompleted(LuaRef("{'/', '/dlc1'}")));
    EXPECT_FALSE(Helper::CheckPackageAssetIsFullCompleted(LuaRef("{'/', '/dlc2'}")));

    // Without its one file "/dlc1" is incomplete, and so is the table that names it, though "/"
    // still passes. The empty table has nothing that could fail and stays true.
    fs::remove(Downloaded("dlc1/a.bndl"));
    EXPECT_FALSE(Helper::CheckPackageAssetIsFullCompleted("/dlc1"));
    EXPECT_FALSE(Helper::CheckPackageAssetIsFullCompleted(LuaRef("{'/', '/dlc1'}")));
    EXPECT_TRUE(Helper::CheckPackageAssetIsFullCompleted(LuaRef("{}")));

    // Checked beforehand, so that the message found below must come from the function argument and
    // not from an earlier call such as the empty table.
    EXPECT_FALSE(logs.Contains("CheckPackageAssetIsFullCompleted 参数有误"));
    EXPECT_FALSE(Helper::CheckPackageAssetIsFullCompleted(LuaRef("function() end")));
    EXPECT_TRUE(logs.Contains("CheckPackageAssetIsFullCompleted 参数有误"));
    // The argument is a table this time, but its element is not a path, and that also gives false.
    EXPECT_FALSE(Helper::CheckPackageAssetIsFullCompleted(LuaRef("{{}}")));
}

// The check fails open: a package it cannot check counts as complete, and
// the crash reporter hears why.
TEST_F(IntegrityTest, AnInternalErrorIsReportedAndCountsAsComplete) {
    auto version = MakeVersion("/", {MakeRecord("missing.bndl", "m", RountingType::Update)});
    // The null record goes in behind missing.bndl. The check stops at the first absent file, so it
    // gets this far only once missing.bndl has been removed.
    version->Infos()->Add("broken.bndl", nullptr);
    Register(version);
    EXPECT_TRUE(Reports().empty());
    // The missing file comes first: false, nothing to report.
    EXPECT_FALSE(Helper::CheckPackageAssetIsFullCompleted("/"));
    version->Infos()->Remove("missing.bndl");
    EXPECT_TRUE(Helper::CheckPackageAssetIsFullCompleted("/"));
    EXPECT_TRUE(Reported("null record"));
}

TEST_F(IntegrityTest, SizesCountWhatIsOnTheDeviceAndDeletableOnlyDownloads) {
    auto version = MixedPackage("/");
    version->PackageVersion = 6;
    EXPECT_EQ(Helper::GetPackagePathVersion("/"), 6);
    // A path without a version answers 0 instead of failing.
    EXPECT_EQ(Helper::GetPackagePathVersion("/dlc2"), 0);
    EXPECT_EQ(Helper::GetPackagePathVersion(""), 0);

    uint32_t packaged = SizeOf(version, "packaged.bndl"), intact = SizeOf(version, "intact.bndl");
    uint64_t total = 0;
    for (const auto& record : version->InfoList()) total += record->size;
    EXPECT_EQ(Helper::GetPackagePathTotalSize("/"), static_cast<int32_t>(total));
    // missing.bndl does not count because its only copy is a temporary one, damaged.bndl because
    // its file does not match, and web.bndl because it has no file. Asking for deletable bytes
    // also drops the packaged ones, which leaves intact.bndl.
    EXPECT_EQ(Helper::GetPackagePathSize("/", false), static_cast<int32_t>(packaged + intact));
    EXPECT_EQ(Helper::GetPackagePathSize("/", true), static_cast<int32_t>(intact));
    for (bool deletable : {false, true}) {
        EXPECT_EQ(Helper::GetPackagePathSize("/dlc2", deletable), 0);
        EXPECT_EQ(Helper::GetPackagePathSize("", deletable), 0);
    }
    EXPECT_EQ(Helper::GetPackagePathTotalSize("/dlc2"), 0);
}

TEST_F(IntegrityTest, SizeSumsWrapInto32SignedBits) {
    // Local records count without a file on disk, so a size can be set here that no test file
    // would need to have.
    auto big = [](const std::string& name, uint32_t size) {
        auto record = MakeRecord(name, "", RountingType::Local);
        record->size = size;
        return record;
    };
    // Twice 0xFFFFFFFF is 0x1FFFFFFFE; its low 32 bits, 0xFFFFFFFE, read as a signed number are
    // -2. In "/dlc1", 0x7FFFFFFF plus 1 is 0x80000000, which reads as INT32_MIN.
    Register(MakeVersion("/", {big("a.bndl", 0xFFFFFFFFu), big("b.bndl", 0xFFFFFFFFu)}));
    Register(MakeVersion("/dlc1", {big("c.bndl", 0x7FFFFFFFu), big("d.bndl", 1)}));
    EXPECT_EQ(Helper::GetPackagePathTotalSize("/"), -2);
    EXPECT_EQ(Helper::GetPackagePathSize("/", false), -2);
    EXPECT_EQ(Helper::GetPackagePathTotalSize("/dlc1"), INT32_MIN);
    EXPECT_EQ(Helper::GetPackagePathSize("/dlc1", false), INT32_MIN);
}

TEST_F(IntegrityTest, DeletingAPackageRemovesOnlyItsFolderAndTheMainPackageRemovesAll) {
    Write(Downloaded("dlc1/a.bndl"), "a");
    // "dlc10" starts with "dlc1", so a delete that matched by name prefix would take this file
    // too.
    Write(Downloaded("dlc10/b.bndl"), "b");
    Write(Downloaded("main.bndl"), "m");
    Helper::DeletePackagePathAssets("/dlc1");
    EXPECT_FALSE(Exists(Downloaded("dlc1")));
    EXPECT_TRUE(Exists(Downloaded("dlc10/b.bndl")));
    EXPECT_TRUE(Exists(Downloaded("main.bndl")));
    Helper::DeletePackagePathAssets("/dlc2");  // no path item: nothing
    EXPECT_TRUE(Exists(Downloaded("main.bndl")));
    Helper::DeletePackagePathAssets("/");
    EXPECT_FALSE(Exists(Downloaded("main.bndl")));
    EXPECT_FALSE(Exists(Downloaded("dlc10/b.bndl")));
    EXPECT_TRUE(Exists(driver->DeviceFolder()));
}

// A package path from a downloaded configuration goes into a recursive
// delete: only the download folder or a folder below it may go.
TEST_F(IntegrityTest, APackagePathThatLeavesTheDownloadFolderDeletesNothing) {
    // These climb out with "..", use a backslash, hold a NUL, lack the leading slash or double it.
    // The explicit length 6 keeps the characters behind the NUL; without it the string would end
    // at "/dl".
    const std::vector<std::string> unsafe = {
        "/../victim", "/dlc1/../../victim", "/dlc\\1", std::string("/dl\0c1", 6), "dlc1", "//victim"};
    std::vector<std::pair<std::string, bool>> packages;
    // Each path gets a path item, so the refusal has to come from the check of the path itself and
    // not from a failed lookup.
    for (const auto& path : unsafe) packages.emplace_back(path, false);
    UseConfig(packages);
    // The victim lies beside the download folder, just where "/../victim" leads when it is
    // appended to the root.
    std::string victim = DownloadRoot() + "/../victim/keep.txt";
    Write(victim, "keep");
    Write(Downloaded("dlc1/a.bndl"), "a");
    for (const auto& path : unsafe) {
        ASSERT_TRUE(AssetBundleVersionControl::Instance().GetPackagePathItem(path)) << path;
        Helper::DeletePackagePathAssets(path);
        EXPECT_TRUE(Exists(victim)) << path;
        EXPECT_TRUE(Exists(Downloaded("dlc1/a.bndl"))) << path;
    }
    EXPECT_TRUE(logs.Contains("it is not a package path"));
}

TEST_F(IntegrityTest, WithoutADownloadFolderNothingIsDeleted) {
    // With an empty download folder a package path could resolve against the current directory.
    // The test moves into a folder that has its own dlc1, so such a delete would hit keep.txt.
    std::string scratch = Scratch("cwd");
    Write(scratch + "/dlc1/keep.txt", "keep");
    auto saved = fs::current_path();
    fs::current_path(scratch);
    FrameWork::PathTool::PlatformDownLoadPath.clear();
    Helper::DeletePackagePathAssets("/dlc1");
    Helper::DeletePackagePathAssets("/");
    // The current directory belongs to the whole process, so it is put back before the checks.
    fs::current_path(saved);
    EXPECT_TRUE(Exists(scratch + "/dlc1/keep.txt"));
    EXPECT_TRUE(logs.Contains("the download folder is not set"));
}

TEST_F(IntegrityTest, NetworkStateIsTheHostsReachability) {
    for (int state : {0, 1, 2}) {
        Host().App().reachability = state;
        EXPECT_EQ(Helper::NetworkState(), state);
    }
    // The loop ended on 2, so the 0 below cannot be the last state read again; it is the answer
    // once the driver is gone.
    driver.reset();
    EXPECT_EQ(Helper::NetworkState(), 0);
}

}  // namespace
}  // namespace updatetest
