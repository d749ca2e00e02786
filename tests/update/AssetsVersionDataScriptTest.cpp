/*
 * Checks the download list and version operations through real Lua, on the packed bundles of the
 * base fixture. The tests damage or remove bundles on disk, ask a script for the resulting list,
 * and compare counts and sizes with the native catalogue. Separate chunks share their results
 * through Lua globals such as `H`, `list` and `remote`. One test also pins down the exact set of
 * registered names.
 */
#include <set>

#include "AssetsVersionDataFixture.h"
#include "content/ContentBindings.h"
#include "update/UpdateBindings.h"

namespace updatetest {
namespace {

// The operations as the hot-update scripts reach them, through real Lua.
class AssetsVersionDataScriptTest : public AssetsVersionDataTest {
protected:
    void SetUp() override {
        AssetsVersionDataTest::SetUp();
        // The base SetUp has by now packed the bundles, loaded the catalogue and started the
        // resource manager on which the bound operations work.
        FrameWork::RegisterContentBindings(Lua());
        FrameWork::RegisterUpdateBindings(Lua());
        Run("H = FrameWork.AssetBundleVersionControlHelper");
    }
    std::vector<luab::Value> Run(const std::string& code) { return Lua().DoString(code); }
    luab::Value Eval(const std::string& expression) { return Run("return " + expression).at(0); }
    // The message of the error `code` raises inside the script, empty when
    // it raises none.
    std::string ErrorOf(const std::string& code) {
        // On an error pcall returns false and the message; otherwise it returns just true,
        // select(2, ...) yields nothing and `or` supplies the empty string. `code` becomes a
        // function body, so it must be a statement, such as a call.
        return Eval("select(2, pcall(function() " + code + " end)) or ''").AsString();
    }
};

TEST_F(AssetsVersionDataScriptTest, ADownloadListFromAssetPathsAndItsMove) {
    Damage("ui/d.bndl");
    // The two assets need four bundles: x and d for one, y, d and e for the other. The damaged d
    // is listed once, though both depend on it.
    Run("list = H.GetAssetVersionData({'UI/X/x.txt', 'UI/Y/y.txt'})");
    EXPECT_EQ(Eval("list.VersionDiffFile:FileCount()").AsInteger(), 1);
    EXPECT_EQ(Eval("list.VersionDiffFile:QueryByIndex(0).assetBundleName").AsString(), "ui/d.bndl");
    EXPECT_TRUE(
        Eval("list.VersionDiffFile:QueryByIndex(-1) == nil and list.VersionDiffFile:QueryByIndex(1) == nil")
            .AsBool());
    // The size is the catalogue's, not that of the damaged file on disk.
    EXPECT_EQ(Eval("list.TotalSize").AsInteger(), SizeOf("ui/d.bndl"));
    EXPECT_EQ(Eval("list.VersionDiffFile:FileByteSize()").AsInteger(), SizeOf("ui/d.bndl"));
    EXPECT_TRUE(Eval("list.VersionDiffFile:QueryByName('ui/d.bndl') == list.VersionDiffFile:QueryByIndex(0)")
                    .AsBool());
    EXPECT_FALSE(Eval("H.CheckPackageAssetIsFullCompleted({'/'})").AsBool());

    // The move puts the good copy from the save folder in place and removes that folder, after
    // which the package counts as complete. The check accepts a single path or a table of paths.
    Fetched("ui/d.bndl");
    EXPECT_TRUE(Eval("list:RefreshUpdateAssets('" + save + "', {'/'})").AsBool());
    EXPECT_FALSE(Exists(save));
    EXPECT_TRUE(Eval("H.CheckPackageAssetIsFullCompleted('/')").AsBool());
    EXPECT_TRUE(Eval("H.CheckPackageAssetIsFullCompleted({'/', '/dlc1'})").AsBool());
    // A nil table moves the object's own (empty) data.
    EXPECT_TRUE(Eval("list:RefreshUpdateAssets('" + save + "')").AsBool());
    EXPECT_EQ(Eval("#list:GetAssetBundleList({'UI/X/x.txt'})").AsInteger(), 0);
    // An argument that is not a table gives nil, unlike an empty result, which is a list of length
    // 0.
    EXPECT_TRUE(Eval("list:GetAssetBundleListByTable(function() end) == nil").AsBool());
}

TEST_F(AssetsVersionDataScriptTest, TheConstructorsErrorReachesTheScriptAndTheFactoryAnswersNil) {
    EXPECT_NE(ErrorOf("FrameWork.AssetsVersionData({'UI/Q/none.txt'}, false, nil)")
                  .find("get assetBundle dependencies failed."),
              std::string::npos);
    // For the same unknown asset the constructor raises an error, while the factory reports it and
    // answers nil.
    EXPECT_TRUE(Eval("H.GetAssetVersionData({'UI/Q/none.txt'}) == nil").AsBool());
    EXPECT_TRUE(Reported("无法获取到依赖信息：UI/Q/none.txt"));
    // Both versions are nil here; Diff accepts a nil old version alone, as the next test shows.
    EXPECT_NE(ErrorOf("H.Diff(nil, nil)").find("oldVersion or newVersion is nil"), std::string::npos);
    EXPECT_NE(ErrorOf("H.DiffWithoutCheck(nil, nil)").find("oldVersion or newVersion is nil"),
              std::string::npos);
}

TEST_F(AssetsVersionDataScriptTest, PackageListsRemoteDiffsSizesAndTheNetwork) {
    Remove("dlc1/story.bndl");
    // A package named twice is listed twice: two files and double the size.
    Run("packages = H.GetListPackageAssetVersionData({'/dlc1', '/dlc1'}, nil)");
    EXPECT_EQ(Eval("packages.VersionDiffFile:FileCount()").AsInteger(), 2);
    EXPECT_EQ(Eval("packages.TotalSize").AsInteger(), 2 * SizeOf("dlc1/story.bndl"));
    // The main package is intact, so the one entry is the removed story bundle.
    EXPECT_EQ(Eval("#packages:GetAssetBundleListByListVersionData({'/', '/dlc1'}, '')").AsInteger(), 1);

    // A remote version generated from the main version against itself holds no differences, so
    // both ways of building a list from it give 0 files.
    Run("local main = FrameWork.AssetBundleVersionControl.GetAssetBundleVersionInfo('/')\n"
        "remote = H.GenHotUpdateMainVersion(main, main)");
    EXPECT_EQ(Eval("H.GetPackageAssetVersionData(remote).VersionDiffFile:FileCount()").AsInteger(), 0);
    EXPECT_EQ(Eval("FrameWork.AssetsVersionData(remote).VersionDiffFile:FileCount()").AsInteger(), 0);
    // With no old version, each entry of the new one counts as a difference.
    EXPECT_EQ(Eval("H.Diff(nil, remote):FileCount()").AsInteger(),
              static_cast<int64_t>(Registered("/")->InfoList().size()));
    EXPECT_EQ(Eval("H.GetPackagePathTotalSize('/')").AsInteger(), Helper::GetPackagePathTotalSize("/"));
    // Only the package's map bundle is left on the device.
    EXPECT_EQ(Eval("H.GetPackagePathSize('/dlc1', true)").AsInteger(),
              Helper::GetPackagePathTotalSize("/dlc1") - static_cast<int32_t>(SizeOf("dlc1/story.bndl")));
    EXPECT_EQ(Eval("H.GetPackagePathVersion('/nowhere')").AsInteger(), 0);
    Host().App().reachability = 1;
    EXPECT_EQ(Eval("H.NetworkState").AsInteger(), 1);
    EXPECT_TRUE(Eval("H.ValidateVersionDataFile('/nowhere') == nil").AsBool());
    // The story bundle removed at the start is the one file that fails validation; an unknown
    // package gives nil instead of a list.
    EXPECT_EQ(Eval("H.ValidateVersionDataFile('/dlc1'):FileCount()").AsInteger(), 1);
}

TEST_F(AssetsVersionDataScriptTest, EveryOperationIsRegisteredButTheListItself) {
    // The sets are compared whole, so a missing binding fails the test and so does a new one until
    // it is listed here.
    const std::set<std::string> expected = {
        "FrameWork.AssetBundleVersionControlHelper.Diff",
        "FrameWork.AssetBundleVersionControlHelper.DiffWithoutCheck",
        "FrameWork.AssetBundleVersionControlHelper.ValidateVersionDataFile",
        "FrameWork.AssetBundleVersionControlHelper.CheckPackageAssetIsFullCompleted",
        "FrameWork.AssetBundleVersionControlHelper.SyncRemoteVersionData",
        "FrameWork.AssetBundleVersionControlHelper.GenHotUpdateMainVersion",
        "FrameWork.AssetBundleVersionControlHelper.AddAssetInfo",
        "FrameWork.AssetBundleVersionControlHelper.CopyAssetBundleVersionBasicInfo",
        "FrameWork.AssetBundleVersionControlHelper.RefreshVersionInfo",
        "FrameWork.AssetBundleVersionControlHelper.LoadVersionInfo",
        "FrameWork.AssetBundleVersionControlHelper.GetPackagePathVersion",
        "FrameWork.AssetBundleVersionControlHelper.GetPackagePathTotalSize",
        "FrameWork.AssetBundleVersionControlHelper.GetPackagePathSize",
        "FrameWork.AssetBundleVersionControlHelper.DeletePackagePathAssets",
        "FrameWork.AssetBundleVersionControlHelper.NetworkState",
        "FrameWork.AssetBundleVersionControlHelper.GetAssetVersionData",
        "FrameWork.AssetBundleVersionControlHelper.GetListPackageAssetVersionData",
        "FrameWork.AssetBundleVersionControlHelper.GetPackageAssetVersionData",
        "FrameWork.VersionDiffFile.New",
        "FrameWork.VersionDiffFile.FileCount",
        "FrameWork.VersionDiffFile.FileByteSize",
        "FrameWork.VersionDiffFile.QueryByIndex",
        "FrameWork.VersionDiffFile.QueryByName",
        "FrameWork.AssetsVersionData.New",
        "FrameWork.AssetsVersionData.VersionDiffFile",
        "FrameWork.AssetsVersionData.VersionInfo",
        "FrameWork.AssetsVersionData.TotalSize",
        "FrameWork.AssetsVersionData.GetAssetBundleListByTable",
        "FrameWork.AssetsVersionData.GetAssetBundleListByListVersionData",
        "FrameWork.AssetsVersionData.GetAssetBundleList",
        "FrameWork.AssetsVersionData.RefreshUpdateAssets",
    };
    std::set<std::string> registered;
    // rfind(prefix, 0) == 0 means that the name starts with the prefix. The trailing dots keep out
    // classes whose names merely begin alike.
    for (const auto& name : Lua().RegisteredNames())
        for (const char* prefix : {"FrameWork.AssetBundleVersionControlHelper.", "FrameWork.VersionDiffFile.",
                                   "FrameWork.AssetsVersionData."})
            if (name.rfind(prefix, 0) == 0) registered.insert(name);
    EXPECT_EQ(registered, expected);
    // The list itself stays native, and the properties are read-only.
    EXPECT_TRUE(Eval("FrameWork.VersionDiffFile({}).Files == nil").AsBool());
    EXPECT_FALSE(ErrorOf("local l = H.GetAssetVersionData({}) l.TotalSize = 5").empty());
}

}  // namespace
}  // namespace updatetest
