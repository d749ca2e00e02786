/*
 * Checks how a list of needed downloads is built from asset names, package names or remote version
 * data, and how the downloaded files are moved into place. The first tests damage or remove
 * bundles on disk and compare the resulting diff; for unusable input the factories answer null,
 * while the constructor throws. The RefreshUpdateAssets tests start from a list with three invalid
 * bundles in two packages, fill a save folder and check what arrives, what is returned and whether
 * the folder survives. Several calls in one test share the disk, so their order matters.
 */
#include <stdexcept>

#include "AssetsVersionDataFixture.h"

namespace updatetest {
namespace {

TEST_F(AssetsVersionDataTest, AssetsWhoseBundlesAreIntactNeedNothing) {
    auto list = ForAssets("{'UI/X/x.txt', 'UI/Y/y.txt', 'dlc1/story/a.txt'}");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->VersionDiffFile()->FileCount(), 0);
    EXPECT_EQ(list->TotalSize(), 0u);
    ASSERT_TRUE(list->VersionInfo());
    EXPECT_TRUE(list->VersionInfo()->InfoList().empty());
    EXPECT_EQ(list->VersionInfo()->PackagePathName, "");
}

// Both assets need ui/d.bndl, so the first check would see it twice, and TotalSize doubled, if
// shared dependencies were not merged.
TEST_F(AssetsVersionDataTest, EachNeededBundleIsListedOnceAtItsFirstPlace) {
    Damage("ui/d.bndl");
    auto shared = ForAssets("{'UI/X/x.txt', 'UI/Y/y.txt'}");
    ASSERT_TRUE(shared);
    EXPECT_EQ(Names(shared->VersionDiffFile()), (std::vector<std::string>{"ui/d.bndl"}));
    EXPECT_EQ(shared->TotalSize(), SizeOf("ui/d.bndl"));

    Damage("ui/x.bndl");
    Remove("ui/e.bndl");
    // UI/Y/y.txt contributes d and e, UI/X/x.txt then adds only x because d is already listed, and
    // the repeated Y adds nothing. In the next check X comes first, so x and d lead and e follows.
    EXPECT_EQ(Names(AssetsVersionData(std::vector<std::string>{"UI/Y/y.txt", "UI/X/x.txt", "UI/Y/y.txt"})
                        .VersionDiffFile()),
              (std::vector<std::string>{"ui/d.bndl", "ui/e.bndl", "ui/x.bndl"}));
    EXPECT_EQ(Names(ForAssets("{'UI/X/x.txt', 'UI/E/e.txt'}")->VersionDiffFile()),
              (std::vector<std::string>{"ui/x.bndl", "ui/d.bndl", "ui/e.bndl"}));
}

TEST_F(AssetsVersionDataTest, AnUnknownAssetIsReportedAndTheFactoryAnswersNull) {
    EXPECT_EQ(ForAssets("{'UI/X/x.txt', 'UI/Q/none.txt'}"), nullptr);
    EXPECT_TRUE(Reported("无法获取到依赖信息：UI/Q/none.txt"));
    EXPECT_TRUE(logs.Contains("get assetBundle dependencies failed."));
    // The factory turns the error into null; the constructor lets it out, so the message can be
    // compared. ADD_FAILURE catches the case in which nothing is thrown.
    try {
        AssetsVersionData(LuaRef("{'UI/Q/none.txt'}"), false, "");
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "get assetBundle dependencies failed.");
    }
}

TEST_F(AssetsVersionDataTest, ADependencyWithoutARecordIsReportedAndEndsTheBuild) {
    Damage("ui/x.bndl");
    // Only the record goes; the dependency data still names ui/d.bndl, so the build meets a needed
    // bundle it has no information on. The message carries the bundle name.
    Registered("/")->RemoveAssetInfo("ui/d.bndl");
    try {
        AssetsVersionData(std::vector<std::string>{"UI/X/x.txt"});
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "get bundle info failed: ui/d.bndl");
    }
    EXPECT_TRUE(Reported("version data内不存在这个bundle信息：ui/d.bndl"));
    EXPECT_EQ(ForAssets("{'UI/X/x.txt'}"), nullptr);
}

TEST_F(AssetsVersionDataTest, AnArgumentThatIsNoArrayGivesNull) {
    for (const char* table : {"function() end", "{{}}", "{'UI/X/x.txt', true}"}) {
        EXPECT_EQ(ForAssets(table), nullptr) << table;
        EXPECT_EQ(Helper::GetListPackageAssetVersionData(LuaRef(table), ""), nullptr) << table;
    }
    EXPECT_TRUE(logs.Contains("GetAssetBundleListByTable 参数错误"));
    EXPECT_TRUE(logs.Contains("GetAssetBundleListByListVersionData 参数错误"));
}

TEST_F(AssetsVersionDataTest, PackagesListTheirInvalidRecordsOneAfterTheOther) {
    Damage("ui/d.bndl");
    Remove("dlc1/story.bndl");
    // '/' is named twice, and packages are not merged as assets are: ui/d.bndl appears twice and
    // its size counts twice.
    auto list = Helper::GetListPackageAssetVersionData(LuaRef("{'/', '/dlc1', '/'}"), "");
    ASSERT_TRUE(list);
    auto diff = list->VersionDiffFile();
    EXPECT_EQ(Names(diff), (std::vector<std::string>{"ui/d.bndl", "dlc1/story.bndl", "ui/d.bndl"}));
    EXPECT_EQ(diff->FileByteSize(), 2 * SizeOf("ui/d.bndl") + SizeOf("dlc1/story.bndl"));
    EXPECT_EQ(diff->QueryByName("ui/d.bndl"),
              AssetBundleVersionControl::Instance().GetAssetBundleInfo("ui/d.bndl"));

    // An intact copy under the temporary tag counts.
    Write(Temp("5", "ui/d.bndl"), original.at("ui/d.bndl"));
    EXPECT_EQ(Names(Helper::GetListPackageAssetVersionData(LuaRef("{'/'}"), "5")->VersionDiffFile()),
              std::vector<std::string>{});

    // A bad entry after a good one voids the whole call, and so does a package name that is not
    // registered.
    EXPECT_EQ(Helper::GetListPackageAssetVersionData(LuaRef("{'/', ''}"), ""), nullptr);
    EXPECT_TRUE(logs.Contains("GetAssetBundleListByListVersionData luaDictEntry类型错误"));
    EXPECT_EQ(Helper::GetListPackageAssetVersionData(LuaRef("{'/dlc2'}"), ""), nullptr);
}

TEST_F(AssetsVersionDataTest, RemoteDataIsDiffedWithTheRegisteredDataOfItsPackage) {
    auto remote = std::make_shared<AssetBundleVersionInfo>("/");
    for (const auto& record : Registered("/")->InfoList()) {
        // Copies keep the registered records untouched while Rounting and md5key change here.
        // Starting from Local lets the later check show that the call sets Update on the remote
        // records, including those that are not in the diff.
        auto copy = std::make_shared<AssetBundleInfo>(*record);
        copy->Rounting = RountingType::Local;
        if (copy->assetBundleName == "ui/e.bndl") copy->md5key = std::string(32, '0');
        remote->Infos()->Add(copy->assetBundleName, copy);
    }
    auto list = Helper::GetPackageAssetVersionData(remote);
    ASSERT_TRUE(list);
    EXPECT_EQ(Names(list->VersionDiffFile()), (std::vector<std::string>{"ui/e.bndl"}));
    for (const auto& record : remote->InfoList()) EXPECT_EQ(record->Rounting, RountingType::Update);
    EXPECT_EQ(Helper::GetPackageAssetVersionData(nullptr), nullptr);
}

class RefreshUpdateAssetsTest : public AssetsVersionDataTest {
protected:
    // The damage has to come before the list is built, since the list holds what is invalid at
    // that moment. A fatal failure in SetUp keeps the test body from running, so the tests use
    // list without checking it again.
    void SetUp() override {
        AssetsVersionDataTest::SetUp();
        Damage("ui/d.bndl");
        Remove("ui/e.bndl");
        Remove("dlc1/story.bndl");
        list = Helper::GetListPackageAssetVersionData(LuaRef("{'/', '/dlc1'}"), "");
        ASSERT_TRUE(list);
        ASSERT_EQ(list->VersionDiffFile()->FileCount(), 3);
    }
    std::shared_ptr<AssetsVersionData> list;
};

TEST_F(RefreshUpdateAssetsTest, VerifiedFilesMoveIntoPlaceWithoutTouchingARecord) {
    auto main = Registered("/");
    // Taken before the call: comparing main and records afterwards shows that the same version
    // object and the same record objects stay registered, not equal replacements.
    auto records = main->InfoList();
    for (const char* name : {"ui/d.bndl", "ui/e.bndl", "dlc1/story.bndl"}) Fetched(name);
    EXPECT_TRUE(list->RefreshUpdateAssets(save, LuaRef("{'/', '/dlc1'}")));
    for (const char* name : {"ui/d.bndl", "ui/e.bndl", "dlc1/story.bndl"})
        EXPECT_TRUE(Restored(name)) << name;
    EXPECT_FALSE(Exists(save));
    EXPECT_EQ(Registered("/"), main);
    EXPECT_EQ(main->InfoList(), records);
    for (const auto& record : records) EXPECT_EQ(record->Rounting, RountingType::Update);
    EXPECT_TRUE(Helper::CheckPackageAssetIsFullCompleted(LuaRef("{'/', '/dlc1'}")));
}

TEST_F(RefreshUpdateAssetsTest, AMissingFileAnswersFalseAndOnlyTheSeveralPackageFormDeletesTheSaveFolder) {
    Fetched("ui/d.bndl");  // ui/e.bndl is missing
    Fetched("dlc1/story.bndl");
    // The overload for one package leaves the save folder alone on failure, so the files are still
    // there for the second call.
    EXPECT_FALSE(list->RefreshUpdateAssets(Registered("/"), save));
    EXPECT_TRUE(Exists(save));
    EXPECT_FALSE(Restored("ui/d.bndl"));  // every file is checked before any moves

    EXPECT_FALSE(list->RefreshUpdateAssets(save, LuaRef("{'/', '/dlc1'}")));
    EXPECT_FALSE(Exists(save));
    EXPECT_FALSE(Restored("ui/d.bndl"));
    EXPECT_FALSE(Exists(Downloaded("dlc1/story.bndl")));  // nor are later packages
}

TEST_F(RefreshUpdateAssetsTest, AFileThatDoesNotMoveAnswersFalse) {
    for (const char* name : {"ui/d.bndl", "ui/e.bndl", "dlc1/story.bndl"}) Fetched(name);
    // Writing a file below the name ui/d.bndl makes that name a folder, so the check of the save
    // folder passes and the move itself fails. ui/e.bndl comes later and is not moved.
    Remove("ui/d.bndl");
    Write(Downloaded("ui/d.bndl") + "/blocker", "a folder where the file should go");
    EXPECT_FALSE(list->RefreshUpdateAssets(Registered("/"), save));
    EXPECT_TRUE(logs.Contains("update bundle assets failed: Failed to move"));
    EXPECT_FALSE(Exists(Downloaded("ui/e.bndl")));

    // Past its check the commit has begun: the save folder stays for the
    // journal, which the next start finishes.
    EXPECT_FALSE(list->RefreshUpdateAssets(save, LuaRef("{'/', '/dlc1'}")));
    EXPECT_TRUE(logs.Contains("RefreshUpdateAssets ======> error : Failed to move"));
    EXPECT_TRUE(Exists(save));
    EXPECT_TRUE(Exists(Downloaded("assetconfig/new_versiondata.bytes.journal.data")));
}

TEST_F(RefreshUpdateAssetsTest, ANilTableMovesThisObjectsOwnEmptyDataAndStillDeletesTheSaveFolder) {
    Fetched("ui/d.bndl");
    // With a nil table no package is looked up; the object's own version data is used, which holds
    // no records here, so the call moves nothing and still succeeds.
    EXPECT_TRUE(list->RefreshUpdateAssets(save, luab::Ref()));
    EXPECT_FALSE(Exists(save));
    EXPECT_FALSE(Restored("ui/d.bndl"));
    // Without a save folder there is nothing to move.
    EXPECT_TRUE(list->RefreshUpdateAssets(save, luab::Ref()));
    EXPECT_TRUE(list->RefreshUpdateAssets(Registered("/"), save));
    EXPECT_TRUE(logs.Contains("download bundle assets dir dont exist: " + save));
    EXPECT_FALSE(list->RefreshUpdateAssets(nullptr, save));
}

TEST_F(RefreshUpdateAssetsTest, AnUnknownPackageOrATableThatIsNoArrayAnswersFalse) {
    Fetched("ui/d.bndl");
    // A table error and an unknown package end differently: the first keeps the save folder, the
    // second, below, deletes it.
    EXPECT_FALSE(list->RefreshUpdateAssets(save, LuaRef("function() end")));
    EXPECT_TRUE(logs.Contains("RefreshUpdateAssets ======> error : "));
    EXPECT_TRUE(Exists(save));  // an error keeps the folder

    EXPECT_FALSE(list->RefreshUpdateAssets(save, LuaRef("{'/dlc2', '/'}")));
    EXPECT_TRUE(logs.Contains("update bundle assets failed, version data is null: " + save + "-[/dlc2, /]"));
    EXPECT_FALSE(Exists(save));
    EXPECT_FALSE(Restored("ui/d.bndl"));
}

TEST_F(RefreshUpdateAssetsTest, ARecordNameThatLeavesTheSaveFolderMovesNothing) {
    for (const std::string& name : {std::string("../../x"), Scratch("abs/x")}) {
        SCOPED_TRACE(name);
        auto data = MakeVersion("/", {MakeRecord(name, "evil", RountingType::Update)});
        // A relative name is resolved below the save folder, while an absolute one is its own
        // path, so the file is placed where a plain join would find it.
        const std::string source = name.front() == '/' ? name : save + "/" + name;
        Write(source, "evil");
        EXPECT_FALSE(list->RefreshUpdateAssets(data, save));
        EXPECT_TRUE(Exists(source));
        EXPECT_FALSE(Exists(DownloadRoot() + "/../../x"));
        EXPECT_TRUE(logs.Contains("update bundle assets failed: Failed to join '" + name + "'"));
    }
}

// The save folder comes from the scripts and goes into a recursive delete:
// only a folder of the device's own data, apart from the download folder.
TEST_F(RefreshUpdateAssetsTest, OnlyASaveFolderBelowTheDevicesDataIsDeleted) {
    const std::string persistent = FrameWork::PathTool::PersistentDataPath();
    // One folder outside, one that leaves through '..', the data folder itself, and the download
    // folder with and without a trailing slash. A refused delete is logged but does not change the
    // answer, which stays true.
    const std::vector<std::string> refused = {Scratch("outside"), persistent + "/../outside2", persistent,
                                              DownloadRoot(), DownloadRoot() + "/"};
    for (const auto& folder : refused) {
        Write(folder + "/keep.txt", "keep");
        EXPECT_TRUE(list->RefreshUpdateAssets(folder, luab::Ref())) << folder;
        EXPECT_TRUE(Exists(folder + "/keep.txt")) << folder;
    }
    EXPECT_TRUE(logs.Contains("Failed to delete the save folder"));
    const std::string own = persistent + "/mysave";
    Write(own + "/x.txt", "x");
    EXPECT_TRUE(list->RefreshUpdateAssets(own, luab::Ref()));
    EXPECT_FALSE(Exists(own));
}

}  // namespace
}  // namespace updatetest
