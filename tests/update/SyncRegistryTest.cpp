/*
 * Edits registered version data through Helper and checks the result in the registry's lookups
 * and, where the edit is saved, in the version file under the download folder. The fixture
 * registers data for "/" alone, so the two dlc packages start with a path item but no data, which
 * several cases rely on. Null or refused input must leave what is registered as it was.
 */
#include "VersionDiffFixture.h"

namespace updatetest {
namespace {

// The smaller changes of registered version data: one added record, a new
// package's empty data, refreshed data, data read from a folder.
class SyncRegistryTest : public VersionDiffFixture {
protected:
    void SetUp() override {
        VersionDiffFixture::SetUp();
        UseConfig({{"/", true}, {"/dlc1", false}, {"/dlc2", false}});
        main = MakeVersion("/", {MakeRecord("a.bndl", "a", RountingType::Local)});
        Register(main);
    }
    std::string MainFile() { return Downloaded(main->NewVersionFileRelativePath()); }
    // Reads the file into a fresh object, so the names come from the bytes on disk and not from
    // the registry. An unreadable file gives the one name "<unreadable>", which makes the caller's
    // comparison fail with a clear reason.
    std::vector<std::string> NamesOnDisk(const std::string& package, const std::string& file) {
        AssetBundleVersionInfo read(package);
        std::vector<std::string> names;
        if (!read.DeserializeNew(file, false)) return {"<unreadable>"};
        for (const auto& record : read.InfoList()) names.push_back(record->assetBundleName);
        return names;
    }
    VersionPtr main;
};

TEST_F(SyncRegistryTest, AnAddedRecordIsRoutedUpdateAndWritten) {
    auto added = MakeRecord("b.bndl", "b", RountingType::Local);
    Helper::AddAssetInfo("/", added);
    // AddAssetInfo changes the record it is given: it came in as Local and leaves as Update, and
    // the registry hands out that same object.
    EXPECT_EQ(added->Rounting, RountingType::Update);
    EXPECT_EQ(AssetBundleVersionControl::Instance().GetAssetBundleInfo("b.bndl"), added);
    EXPECT_EQ(NamesOnDisk("/", MainFile()), (std::vector<std::string>{"a.bndl", "b.bndl"}));

    // A replacement keeps one record of the name.
    auto again = MakeRecord("b.bndl", "b2", RountingType::Local);
    Helper::AddAssetInfo("/", again);
    EXPECT_EQ(main->GetAssetInfo("b.bndl"), again);
    // Still two, a.bndl and the new b.bndl: the second add took the place of the first and was not
    // counted again.
    EXPECT_EQ(main->filecount, 2);

    Helper::AddAssetInfo("/", nullptr);
    // "/dlc2" has a path item but no registered data, so there is nothing to add the record to and
    // its name stays unknown.
    Helper::AddAssetInfo("/dlc2", MakeRecord("c.bndl", "c", RountingType::Local));
    EXPECT_FALSE(AssetBundleVersionControl::Instance().GetAssetBundleInfo("c.bndl"));
}

// Written into the version data, such a name would make the whole file
// unreadable on the next start (its reader refuses it).
TEST_F(SyncRegistryTest, ARecordWhoseNameLeavesTheBundleFolderIsRefused) {
    // The file is written first so that there are bytes to compare with; an accepted record would
    // be saved and change them.
    ASSERT_TRUE(main->SerializeNew(&AssetBundleVersionControl::DownLoadPathOf));
    std::string before = testsupport::ReadFile(MainFile());
    for (const char* name : {"../../x", "/abs/x", "a\\b.bndl", ""}) {
        Helper::AddAssetInfo("/", MakeRecord(name, "x", RountingType::Local));
        EXPECT_FALSE(main->GetAssetInfo(name)) << name;
    }
    EXPECT_EQ(testsupport::ReadFile(MainFile()), before);
    EXPECT_TRUE(logs.Contains("the name would leave the bundle folder"));
}

TEST_F(SyncRegistryTest, ANewPackageGetsEmptyDataWithTheCopiedHeader) {
    // This source is never registered itself, which is why the last check still finds no data for
    // "/dlc1".
    auto source = MakeVersion("/dlc1", {MakeRecord("dlc1/x.bndl", "x", RountingType::Update)});
    source->m_PackVersion = "2.0.1";
    source->m_PathVersion = "40";
    source->PackageVersion = 9;
    source->nTargetPlatform = 13;
    source->apkbuildType = FrameWork::ApkBuildType::Mini;
    source->VersionFileRelativePath("assetconfig/custom.bytes");
    Helper::CopyAssetBundleVersionBasicInfo("/dlc2", source);
    auto created = AssetBundleVersionControl::Instance().GetAssetBundleVersionInfo("/dlc2");
    ASSERT_TRUE(created);
    EXPECT_EQ(created->PackagePathName, "/dlc2");
    // Not all of the header is carried over: PackageVersion 9 becomes 0 and m_PathVersion "40"
    // becomes an empty string that is set, not a missing value, while m_PackVersion keeps "2.0.1".
    EXPECT_EQ(created->PackageVersion, 0);
    EXPECT_EQ(created->m_PackVersion, std::optional<std::string>("2.0.1"));
    EXPECT_EQ(created->m_PathVersion, std::optional<std::string>(""));
    EXPECT_EQ(created->VersionFileRelativePath(), "assetconfig/custom.bytes");
    EXPECT_EQ(created->nTargetPlatform, 13);
    EXPECT_EQ(created->apkbuildType, FrameWork::ApkBuildType::Mini);
    EXPECT_TRUE(created->InfoList().empty());

    // A path that has data keeps it; no source changes nothing.
    Helper::CopyAssetBundleVersionBasicInfo("/", source);
    EXPECT_EQ(AssetBundleVersionControl::Instance().GetAssetBundleVersionInfo("/"), main);
    Helper::CopyAssetBundleVersionBasicInfo("/dlc1", nullptr);
    EXPECT_FALSE(AssetBundleVersionControl::Instance().ContainAssetBundleVersionInfo("/dlc1"));
}

TEST_F(SyncRegistryTest, RefreshedDataIsRegisteredWrittenAndIndexed) {
    auto refreshed = MakeVersion("/dlc1", {MakeRecord("dlc1/x.bndl", "x", RountingType::Update)});
    Helper::RefreshVersionInfo(refreshed, "/dlc1");
    auto& registry = AssetBundleVersionControl::Instance();
    // The registry keeps the object passed in, not a copy, and its record lookup gives the same
    // record as the data itself.
    EXPECT_EQ(registry.GetAssetBundleVersionInfo("/dlc1"), refreshed);
    EXPECT_EQ(registry.GetAssetBundleInfo("dlc1/x.bndl"), refreshed->GetAssetInfo("dlc1/x.bndl"));
    EXPECT_EQ(NamesOnDisk("/dlc1", Downloaded(refreshed->NewVersionFileRelativePath())),
              (std::vector<std::string>{"dlc1/x.bndl"}));
    Helper::RefreshVersionInfo(nullptr, "/dlc1");
    EXPECT_EQ(registry.GetAssetBundleVersionInfo("/dlc1"), refreshed);
}

TEST_F(SyncRegistryTest, DataIsReadFromAFolderUnderTheConfiguredName) {
    std::string folder = Scratch("fetched");
    auto item = AssetBundleVersionControl::Instance().GetPackagePathItem("/dlc1");
    auto written = MakeVersion("/dlc1", {MakeRecord("dlc1/x.bndl", "x", RountingType::Update)});
    written->m_PathVersion = "77";
    ASSERT_TRUE(written->SerializeNew(folder + "/" + item->VersionDataPath, false));

    auto read = Helper::LoadVersionInfo("/dlc1", folder);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->PackagePathName, "/dlc1");
    EXPECT_EQ(read->VersionFileRelativePath(), item->VersionDataPath);
    EXPECT_EQ(read->m_PathVersion, std::optional<std::string>("77"));
    EXPECT_TRUE(read->GetAssetInfo("dlc1/x.bndl"));

    EXPECT_FALSE(Helper::LoadVersionInfo("/dlc9", folder));  // no path item
    EXPECT_FALSE(Helper::LoadVersionInfo("/dlc2", folder));  // no file
    // Overwrites the very file that was read a moment ago, so only its content can explain the
    // failure.
    Write(folder + "/" + item->VersionDataPath, "not version data");
    EXPECT_FALSE(Helper::LoadVersionInfo("/dlc1", folder));  // unreadable
}

}  // namespace
}  // namespace updatetest
