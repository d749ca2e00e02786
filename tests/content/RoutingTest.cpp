/*
 * Checks how the content catalogue is put together at start and how bundle names turn into paths.
 * The start and install tests lay out a packaged and a download folder, set the flags or
 * preferences that matter, then run the start or call the routing object directly, and look at the
 * registry, files and reports left behind. Routing and registry are singletons shared by the calls
 * of a test, so content must be written before the start reads it. Version comparison decides
 * whether packaged or downloaded data wins; registered packages then decide, in order of entry,
 * where a bundle is found.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "CatalogueFixture.h"

namespace contenttest {
namespace {

using FrameWork::AssetBundleInfo;
using FrameWork::AssetBundleRouting;
using FrameWork::AssetBundleVersionControl;
using FrameWork::AssetBundleVersionInfo;
using FrameWork::RountingType;

class StartTest : public CatalogueFixture {};

TEST_F(StartTest, FirstStartCopiesThePackagedFilesAndReportsProgressPerPackage) {
    PackPackaged();
    // The start must go on past a package without version data: dlc2 stays unregistered and no
    // file is made for it.
    fs::remove(VersionFile(PackagedRoot(), "dlc2"));  // one package's data is missing
    auto& routing = AssetBundleRouting::Instance();
    routing.FirstInstall = true;  // as the start-up's first-install handling leaves them
    routing.OverrideInstall = true;

    auto run = StartCatalogue();
    ASSERT_TRUE(run.done);
    EXPECT_EQ(run.error, "");
    EXPECT_FALSE(routing.OverrideInstall);
    // One value of 0.1 and then 0.02 for each of the three packages, the missing one included.
    EXPECT_EQ(progress, (std::vector<float>{0.1f, 0.02f, 0.02f, 0.02f}));

    EXPECT_EQ(Read(ConfigFile(DownloadRoot())), Read(ConfigFile(PackagedRoot())));
    EXPECT_TRUE(fs::exists(VersionFile(DownloadRoot())));
    EXPECT_TRUE(fs::exists(VersionFile(DownloadRoot(), "dlc1")));
    EXPECT_FALSE(fs::exists(VersionFile(DownloadRoot(), "dlc2")));
    EXPECT_FALSE(fs::exists(DownloadRoot() + "/assetconfig/versiondata.bytes"));  // only the "new_" names

    auto& registry = AssetBundleVersionControl::Instance();
    EXPECT_TRUE(registry.GetAssetBundleVersionInfo("/"));
    EXPECT_TRUE(registry.GetAssetBundleVersionInfo("/dlc1"));
    EXPECT_FALSE(registry.GetAssetBundleVersionInfo("/dlc2"));
    EXPECT_EQ(registry.GetPackageConfigVersion(), 1);
    EXPECT_EQ(routing.RoutingPath("ui.bndl"), PackagedRoot() + "/ui.bndl");
    EXPECT_EQ(routing.RoutingPath("dlc1.bndl"), PackagedRoot() + "/dlc1.bndl");
    EXPECT_EQ(routing.PackVersion(), std::optional<std::string>("1.0.8"));
    EXPECT_EQ(routing.AssetVersion(), std::optional<std::string>("12"));
}

TEST_F(StartTest, FirstInstallOverOlderFilesKeepsTheDownloadedConfigurationButTakesPackagedVersionData) {
    // The three values are the core version, the resource version and the package configuration
    // version. The configuration already downloaded wins, 5 over 1, while the version data comes
    // from the package, 12 over 3.
    PackDownloaded({"1.0.7", "3", 5});
    PackPackaged({"1.0.8", "12", 1});
    auto& routing = AssetBundleRouting::Instance();
    routing.FirstInstall = true;
    routing.OverrideInstall = true;
    ASSERT_EQ(StartCatalogue().error, "");
    auto& registry = AssetBundleVersionControl::Instance();
    EXPECT_EQ(registry.GetPackageConfigVersion(), 5);
    for (const char* package : {"/", "/dlc1", "/dlc2"}) {
        SCOPED_TRACE(package);
        auto data = registry.GetAssetBundleVersionInfo(package);
        ASSERT_TRUE(data);
        EXPECT_EQ(data->m_PathVersion, std::optional<std::string>("12"));
    }
    AssetBundleVersionInfo written("/");
    ASSERT_TRUE(written.DeserializeNew(VersionFile(DownloadRoot()), false));
    EXPECT_EQ(written.m_PathVersion, std::optional<std::string>("12"));
    // The packaged records route to the packaged root.
    EXPECT_EQ(routing.RoutingPath("ui.bndl"), PackagedRoot() + "/ui.bndl");
}

TEST_F(StartTest, ANormalStartUsesTheDownloadedCopies) {
    PackPackaged({"1.0.8", "12", 1});
    // Equal core versions and 14 against the packaged 12: the package is not newer, so nothing is
    // overridden.
    PackDownloaded({"1.0.8", "14", 2});
    ASSERT_EQ(StartCatalogue().error, "");
    EXPECT_FALSE(AssetBundleRouting::Instance().OverrideInstall);
    EXPECT_EQ(AssetBundleVersionControl::Instance().GetPackageConfigVersion(), 2);
    EXPECT_EQ(AssetBundleRouting::Instance().AssetVersion(), std::optional<std::string>("14"));
    EXPECT_EQ(AssetBundleRouting::Instance().RoutingPath("dlc2.bndl"), DownloadRoot() + "/dlc2.bndl");
}

TEST_F(StartTest, AnOverrideInstallTakesThePackagedConfigurationAndVersionData) {
    PackDownloaded({"1.0.8", "11", 5});
    PackPackaged({"1.0.8", "12", 1});
    // Neither flag is set beforehand; the start itself finds 12 above 11 and turns the override
    // on. The packaged configuration then wins although its number, 1, is below the downloaded 5.
    ASSERT_EQ(StartCatalogue().error, "");
    EXPECT_TRUE(AssetBundleRouting::Instance().OverrideInstall);
    EXPECT_EQ(AssetBundleVersionControl::Instance().GetPackageConfigVersion(), 1);
    EXPECT_EQ(Read(ConfigFile(DownloadRoot())), Read(ConfigFile(PackagedRoot())));
    EXPECT_EQ(Read(VersionFile(DownloadRoot(), "dlc1")), Read(VersionFile(PackagedRoot(), "dlc1")));
    EXPECT_EQ(AssetBundleRouting::Instance().AssetVersion(), std::optional<std::string>("12"));
}

TEST_F(StartTest, NeitherConfigurationReadableStopsTheStartWithLoadSplitConfigException) {
    // Nothing has been packed, so both copies are absent. The start ends before the first package
    // and reports no progress.
    auto run = StartCatalogue();
    ASSERT_TRUE(run.done);
    EXPECT_EQ(run.error, "LoadSplitConfig Exception");
    EXPECT_TRUE(progress.empty());

    // A damaged downloaded copy falls back to the packaged one, which is
    // copied over it.
    PackPackaged();
    Write(ConfigFile(DownloadRoot()), "damaged");
    auto second = StartCatalogue();
    EXPECT_EQ(second.error, "");
    EXPECT_EQ(Read(ConfigFile(DownloadRoot())), Read(ConfigFile(PackagedRoot())));
    // With both damaged the start stops again.
    Write(ConfigFile(DownloadRoot()), "damaged");
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    Write(ConfigFile(PackagedRoot()), std::string("\x01\0\0\0\x05", 5));
    EXPECT_EQ(StartCatalogue().error, "LoadSplitConfig Exception");
}

TEST_F(StartTest, RoutingOffLoadsNothing) {
    config->DebugMode = true;
    config->HotUpdate = false;
    auto run = StartCatalogue();
    EXPECT_EQ(run.error, "");
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(AssetBundleRouting::Instance().AssetVersion(), std::optional<std::string>("1.0.9"));
    EXPECT_EQ(AssetBundleRouting::Instance().PackVersion(), std::optional<std::string>("1.0.8"));
    AssetBundleRouting::Instance().Reset();  // no load with routing off
}

// The clean-up of an override install and the hot move of a normal start.
class InstallStateTest : public CatalogueFixture {
protected:
    // Sets up a pending hot update and leftovers of earlier downloads. The 3 in the first
    // preference picks both the flag HotUpdateMovedFlag3 and the folder hotDownloadPath/3, whose
    // content belongs directly under the download root once moved.
    void Arrange() {
        Prefs().SetInt("ResMainHotLoadSavaKey", 3);
        Prefs().SetInt("HotUpdateMovedFlag3", 1);
        Write(DownloadRoot() + "/hotDownloadPath/3/ui/hot.bndl", "hot");
        Write(DownloadRoot() + "/tempDownloadPath/part.tmp", "t");
        Write(DownloadRoot() + "/audio/a.wem", "a");
        Write(DownloadRoot() + "/audio/sub/b.wem", "b");
        Write(DownloadRoot() + "/art/ui/uires/openbg.bndl", "bg");
    }
};

TEST_F(InstallStateTest, OverrideTable) {
    struct Case {
        const char* name;
        std::string packagedResource, downloadedResource, packagedCore, downloadedCore;
        bool override;
    };
    // Either number being higher in the package is enough. Core parts compare as numbers, so
    // 1.0.10 is above 1.0.9 although it sorts lower as text, and 1.0.0 is above 1.0 since a part
    // that is there beats a missing one. A downloaded resource that is no number loses to 5; a
    // core that is no version overrides nothing.
    const Case cases[] = {
        {"resource 12 against 11", "12", "11", "1.0.9", "1.0.9", true},
        {"core 1.0.10 against 1.0.9", "11", "11", "1.0.10", "1.0.9", true},
        {"downloaded resource not a number", "5", "abc", "1.0.8", "1.0.8", true},
        {"core 1.0.9 against 1.0.10", "11", "11", "1.0.9", "1.0.10", false},
        {"resource 11 against 12", "11", "12", "1.0.9", "1.0.9", false},
        {"equal", "11", "11", "1.0.9", "1.0.9", false},
        {"a missing part is smaller", "11", "11", "1.0.0", "1.0", true},
        {"fewer parts", "11", "11", "1.0", "1.0.0", false},
        {"core not a version", "11", "11", "v1", "1.0.0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Arrange();
        WriteMain(PackagedRoot(), c.packagedCore, c.packagedResource);
        WriteMain(DownloadRoot(), c.downloadedCore, c.downloadedResource);
        auto& routing = AssetBundleRouting::Instance();
        routing.CompareMainVersion();
        EXPECT_EQ(routing.OverrideInstall, c.override);
        // Both preferences are cleared either way: an override drops the pending update, a normal
        // start has just moved it in.
        EXPECT_EQ(Prefs().GetInt("ResMainHotLoadSavaKey", -1), 0);
        EXPECT_EQ(Prefs().GetInt("HotUpdateMovedFlag3", -1), 0);
        if (c.override) {
            EXPECT_FALSE(fs::exists(DownloadRoot() + "/hotDownloadPath"));
            EXPECT_FALSE(fs::exists(DownloadRoot() + "/tempDownloadPath"));
            EXPECT_FALSE(fs::exists(DownloadRoot() + "/ui/hot.bndl"));
            EXPECT_FALSE(fs::exists(DownloadRoot() + "/audio/a.wem"));
            // Just the files directly in the audio folder are deleted; its subfolders stay.
            EXPECT_TRUE(fs::exists(DownloadRoot() + "/audio/sub/b.wem"));
            EXPECT_FALSE(fs::exists(DownloadRoot() + "/art/ui/uires/openbg.bndl"));
        } else {
            EXPECT_EQ(Read(DownloadRoot() + "/ui/hot.bndl"), "hot");  // the pending hot update moved in
            EXPECT_FALSE(fs::exists(DownloadRoot() + "/hotDownloadPath/3/ui/hot.bndl"));
            EXPECT_TRUE(fs::exists(DownloadRoot() + "/audio/a.wem"));
            EXPECT_TRUE(fs::exists(DownloadRoot() + "/art/ui/uires/openbg.bndl"));
        }
        Host().Prefs().Reload();  // saved, not only set
        EXPECT_EQ(Prefs().GetInt("HotUpdateMovedFlag3", -1), 0);
    }
}

TEST_F(InstallStateTest, NothingHappensWithoutDownloadedDataOrOnAFirstInstall) {
    Arrange();
    // Far newer than anything downloaded, so an override would follow if the versions were
    // compared at all.
    WriteMain(PackagedRoot(), "9.9.9", "99");
    auto& routing = AssetBundleRouting::Instance();
    routing.CompareMainVersion();  // no downloaded main data
    EXPECT_FALSE(routing.OverrideInstall);
    // Without downloaded main data even the hot move is left out, and the update stays pending
    // with its flag.
    EXPECT_TRUE(fs::exists(DownloadRoot() + "/hotDownloadPath/3/ui/hot.bndl"));
    EXPECT_EQ(Prefs().GetInt("HotUpdateMovedFlag3"), 1);

    WriteMain(DownloadRoot(), "1.0.0", "1");
    // Now both sides have main data and the package is newer; the first-install flag alone holds
    // the override back.
    routing.FirstInstall = true;
    routing.CompareMainVersion();
    EXPECT_FALSE(routing.OverrideInstall);
    EXPECT_TRUE(fs::exists(DownloadRoot() + "/audio/a.wem"));
}

TEST_F(InstallStateTest, HotMoveNeedsItsFlagAndKeepsThePreferencesWhenItCannotMove) {
    Arrange();
    // A flag of 0 leaves the update where it is, and the 3 that names it is kept.
    Prefs().SetInt("HotUpdateMovedFlag3", 0);
    AssetBundleRouting::Instance().MoveTempHotFile();
    EXPECT_FALSE(fs::exists(DownloadRoot() + "/ui/hot.bndl"));
    EXPECT_EQ(Prefs().GetInt("ResMainHotLoadSavaKey"), 3);

    Prefs().SetInt("HotUpdateMovedFlag3", 1);
    // With the flag set but no folder to move, both preferences must stay, since clearing them
    // would mark an update as done that never moved.
    fs::remove_all(DownloadRoot() + "/hotDownloadPath");
    AssetBundleRouting::Instance().MoveTempHotFile();  // the source folder is gone
    EXPECT_EQ(Prefs().GetInt("ResMainHotLoadSavaKey"), 3);
    EXPECT_EQ(Prefs().GetInt("HotUpdateMovedFlag3"), 1);

    // The target exists already, and the move must replace it rather than fail. The preference
    // goes to 0 now that a move has worked.
    Write(DownloadRoot() + "/hotDownloadPath/3/new.bndl", "n");
    Write(DownloadRoot() + "/new.bndl", "old content");
    AssetBundleRouting::Instance().MoveTempHotFile();
    EXPECT_EQ(Read(DownloadRoot() + "/new.bndl"), "n");  // replaced
    EXPECT_EQ(Prefs().GetInt("ResMainHotLoadSavaKey"), 0);
}

TEST_F(InstallStateTest, AFolderThatCannotBeDeletedIsReportedAndTheStartGoesOn) {
    PackDownloaded({"1.0.8", "11", 1});
    PackPackaged({"1.0.8", "12", 1});
    Arrange();
    // The real folder has to go first, because the link takes its name.
    fs::remove_all(DownloadRoot() + "/hotDownloadPath");
    // A link to itself: every look at the folder fails.
    fs::create_symlink("hotDownloadPath", DownloadRoot() + "/hotDownloadPath");
    auto run = StartCatalogue();
    ASSERT_TRUE(run.done);
    EXPECT_EQ(run.error, "");
    EXPECT_TRUE(AssetBundleRouting::Instance().OverrideInstall);
    EXPECT_FALSE(fs::exists(DownloadRoot() + "/audio/a.wem"));
    EXPECT_FALSE(fs::exists(DownloadRoot() + "/art/ui/uires/openbg.bndl"));
    bool reported = false;
    for (const auto& r : Reports())
        reported |= r.find("Failed to delete the temporary download folders") == 0;
    EXPECT_TRUE(reported);
    EXPECT_EQ(AssetBundleVersionControl::Instance().GetPackageConfigVersion(), 1);
}

TEST(VersionCompare, DottedVersions) {
    using R = AssetBundleRouting;
    EXPECT_EQ(R::CompareVersions("1.0.10", "1.0.9"), std::optional<int>(1));
    EXPECT_EQ(R::CompareVersions("1.0", "1.0.0"), std::optional<int>(-1));
    EXPECT_EQ(R::CompareVersions("1.2.3.4", "1.2.3.4"), std::optional<int>(0));
    // Two to four parts are taken, each a plain non-negative number. These break that in turn: one
    // part, five parts, nothing, an empty part, a minus sign, letters, a trailing space and a
    // number too large for a 32-bit int. The result is then empty, even though the other side is
    // sound.
    for (const char* bad : {"1", "1.2.3.4.5", "", "1..2", "1.-2", "a.b", "1.2 ", "1.99999999999"})
        EXPECT_EQ(R::CompareVersions(bad, "1.0"), std::nullopt) << bad;
}

class RoutingTest : public CatalogueFixture {
protected:
    static std::shared_ptr<AssetBundleInfo> Rec(const std::string& name, RountingType routing) {
        auto r = std::make_shared<AssetBundleInfo>();
        r->assetBundleName = name;
        r->Rounting = routing;
        return r;
    }
    // Builds version data whose records keep the routing they were given. AddAssetInfo changes it
    // to the download folder's, as late.bndl shows further down, so the value is saved before the
    // call and put back after it.
    static std::shared_ptr<AssetBundleVersionInfo> Data(
        const std::string& package, std::vector<std::shared_ptr<AssetBundleInfo>> records) {
        auto data = std::make_shared<AssetBundleVersionInfo>(package);
        for (auto& r : records) {
            RountingType routing = r->Rounting;
            data->AddAssetInfo(r);
            r->Rounting = routing;
        }
        return data;
    }
};

TEST_F(RoutingTest, BundlesRouteFromTheFirstPackageEnteredThatListsThem) {
    CleanRegistry();
    auto& registry = AssetBundleVersionControl::Instance();
    auto& routing = AssetBundleRouting::Instance();
    auto dlc =
        Data("/dlc", {Rec("shared.bndl", RountingType::Update), Rec("dlc.bndl", RountingType::Update)});
    registry.LoadAssetBundlerVersionInfo(
        "/", Data("/", {Rec("shared.bndl", RountingType::Local), Rec("web.bndl", RountingType::Web)}));
    registry.LoadAssetBundlerVersionInfo("/dlc", dlc);

    // Listed in both packages; "/" was entered first, so its Local wins over the Update of "/dlc".
    EXPECT_EQ(routing.RoutingPath("shared.bndl"), PackagedRoot() + "/shared.bndl");
    EXPECT_EQ(routing.RoutingPath("dlc.bndl"), DownloadRoot() + "/dlc.bndl");
    EXPECT_EQ(routing.RoutingPath("web.bndl"), "");
    EXPECT_EQ(ReportCount(), 0u);
    EXPECT_EQ(routing.RoutingPath("nowhere.bndl"), PackagedRoot() + "/nowhere.bndl");
    ASSERT_EQ(ReportCount(), 1u);
    EXPECT_EQ(Reports()[0], "nowhere.bndl: can't find it in routing map");
    EXPECT_THROW(routing.RoutingPath("../../etc/passwd"), FrameWork::UnsafePathError);

    // A replaced package keeps its place in the search.
    registry.LoadAssetBundlerVersionInfo("/", Data("/", {Rec("shared.bndl", RountingType::Web)}));
    // Had the new "/" moved behind "/dlc", the Update record there would answer with a download
    // path.
    EXPECT_EQ(routing.RoutingPath("shared.bndl"), "");
    // The index shares the package's dictionary: records added or removed
    // there route at once.
    dlc->AddAssetInfo(Rec("late.bndl", RountingType::Local));
    // The record was made Local, but AddAssetInfo has set it to Update.
    EXPECT_EQ(routing.RoutingPath("late.bndl"), DownloadRoot() + "/late.bndl");
    dlc->RemoveAssetInfo("dlc.bndl");
    EXPECT_EQ(routing.RoutingPath("dlc.bndl"), PackagedRoot() + "/dlc.bndl");

    EXPECT_TRUE(registry.ContainAssetBundleVersionInfo("/dlc"));
    EXPECT_TRUE(registry.RemoveAssetBunldeVersionInfo("/dlc"));
    EXPECT_FALSE(registry.RemoveAssetBunldeVersionInfo("/dlc"));
    EXPECT_FALSE(registry.RemoveAssetBunldeVersionInfo(""));
    EXPECT_EQ(registry.GetAssetBundleInfo("late.bndl"), nullptr);
    EXPECT_EQ(registry.GetAssetBundleVersionInfo(""), nullptr);

    // AddAssetBundleVersionInfo registers only new paths and indexes nothing.
    registry.AddAssetBundleVersionInfo(Data("/", {}));
    // The empty data for "/" was ignored because that path is taken; otherwise the list would have
    // no entries.
    EXPECT_NE(registry.GetAssetBundleVersionInfo("/")->InfoList().size(), 0u);
    registry.AddAssetBundleVersionInfo(Data("/extra", {Rec("extra.bndl", RountingType::Update)}));
    EXPECT_TRUE(registry.GetAssetBundleVersionInfo("/extra"));
    EXPECT_EQ(registry.GetAssetBundleInfo("extra.bndl"), nullptr);
    // Registering alone does not make extra.bndl findable; entering its records into the index
    // does.
    registry.IndexAssetBundleInfoData("/extra", registry.GetAssetBundleVersionInfo("/extra")->Infos());
    EXPECT_TRUE(registry.GetAssetBundleInfo("extra.bndl"));
    EXPECT_EQ(routing.MainVersionInfo(), registry.GetAssetBundleVersionInfo("/"));
}

TEST_F(RoutingTest, OverridePackageConfigTakesAUsableConfigurationAndRefusesAFailedRead) {
    CleanRegistry({"/", "/dlc1"});
    auto& registry = AssetBundleVersionControl::Instance();
    auto next = std::make_shared<FrameWork::AssetPackageConfig>();
    // Both tables must exist for the configuration to be usable, even with no items in one; the
    // refusal of a bare configuration below shows this.
    next->AssetPackagePaths.emplace();
    next->AssetPackageItems.emplace();
    // Not in alphabetical order, so the walk at the end can tell entry order from sorted order.
    for (const char* path : {"/dlc1", "/", "/dlc9"}) {
        auto entry = std::make_shared<FrameWork::AssetPackagePath>();
        entry->SetPackagePath(path);
        next->AssetPackagePaths->Add(path, entry);
    }
    next->PackageConfigVersion = 8;
    registry.OverridePackageConfig(next);  // no resource manager yet: no maps to load
    EXPECT_EQ(registry.GetPackageConfig(), next);
    FrameWork::AssetPackageConfig written;
    ASSERT_TRUE(written.Deserialize(Read(ConfigFile(DownloadRoot()))));
    EXPECT_EQ(written.PackageConfigVersion, 8);

    auto failed = std::make_shared<FrameWork::AssetPackageConfig>();
    EXPECT_FALSE(failed->Deserialize("short"));
    // Three refused calls follow, but the total rises by two: one of them is dropped without a
    // report.
    const size_t reports = ReportCount();
    registry.OverridePackageConfig(failed);
    registry.OverridePackageConfig(std::make_shared<FrameWork::AssetPackageConfig>());  // tables absent
    registry.OverridePackageConfig(nullptr);
    EXPECT_EQ(registry.GetPackageConfig(), next);
    EXPECT_EQ(ReportCount(), reports + 2);
    EXPECT_EQ(registry.GetPackageItem(0), nullptr);
    EXPECT_TRUE(registry.GetPackagePathItem("/dlc9"));
    EXPECT_EQ(registry.GetPackagePathItem("/nope"), nullptr);

    std::vector<std::string> walked;
    registry.ForeachPackagePathItem([&](const std::shared_ptr<FrameWork::AssetPackagePath>& entry) {
        walked.push_back(entry->DataPath);
        throw std::runtime_error("a failing callback does not stop the walk");
    });
    EXPECT_EQ(walked, (std::vector<std::string>{"/dlc1", "/", "/dlc9"}));
}

TEST_F(RoutingTest, OverrideVersionConfigRefusesVersionDataWhoseReadFailed) {
    CleanRegistry();
    auto& registry = AssetBundleVersionControl::Instance();
    auto failed = std::make_shared<AssetBundleVersionInfo>("/dlc5");
    // The object remembers that its read failed, and that is what the override refuses: nothing
    // registered, nothing written, one report.
    EXPECT_FALSE(failed->DeserializeNew("bad bytes"));
    registry.OverrideVersionConfig(failed);
    EXPECT_EQ(registry.GetAssetBundleVersionInfo("/dlc5"), nullptr);
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_FALSE(fs::exists(VersionFile(DownloadRoot(), "dlc5")));

    // An empty package record the update code makes was never read: taken.
    auto empty = std::make_shared<AssetBundleVersionInfo>("/dlc5");
    // Just as empty as the refused one, but no read of it has failed. It is registered as the same
    // object and written to disk.
    registry.OverrideVersionConfig(empty);
    EXPECT_EQ(registry.GetAssetBundleVersionInfo("/dlc5"), empty);
    EXPECT_TRUE(fs::exists(VersionFile(DownloadRoot(), "dlc5")));
    EXPECT_EQ(registry.GetAssetBundleInfo("anything"), nullptr);  // the index is not touched
}

TEST_F(RoutingTest, InitReportsAFailureInsteadOfRaising) {
    auto& routing = AssetBundleRouting::Instance();
    // Set beforehand to show that a start which fails still clears it.
    routing.OverrideInstall = true;
    routing.Init();  // nothing to read: "LoadSplitConfig Exception", reported
    EXPECT_FALSE(routing.OverrideInstall);
    ASSERT_GE(ReportCount(), 1u);
    EXPECT_EQ(Reports().back(), "LoadSplitConfig Exception");
    // Reset meets the same missing files but lets the error reach its caller, where Init reports
    // it.
    EXPECT_THROW(routing.Reset(), std::runtime_error);
    EXPECT_FALSE(routing.FirstInstall);
}

}  // namespace
}  // namespace contenttest
