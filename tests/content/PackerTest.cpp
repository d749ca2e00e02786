/*
 * Tests the packer by reading its output back with the code that uses it at run time. Manifests
 * are written as JSON in place, packed from small source folders into the packaged, download or
 * scratch folders, and then checked through the version registry, the routing, the asset map and
 * the bundles themselves. Further tests compare two packs byte by byte, add a downloaded package
 * to a running catalogue, reject faulty manifests and run the command line tool as a separate
 * process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "CatalogueFixture.h"
#include "content/QuikAssetFileMap.h"
#include "platform/host/AssetBundle.h"

namespace contenttest {
namespace {

using FrameWork::AssetBundleRouting;
using FrameWork::AssetBundleVersionControl;
using FrameWork::QuikAssetFileMap;

// Chosen for the awkward names: capitals in folder and extension, a dot inside a folder name, a
// file without an extension below a folder, and a hidden file and a .meta file that must be
// skipped. Of the eleven entries, nine are content.
const std::vector<std::pair<std::string, std::string>> kFiles = {
    {"UI/Icons/Hero.PNG", "hero"},
    {"UI/Icons/Villain.png", "villain"},
    {"UI/Common/Button.prefab", "{}"},
    {"UI/Common/Frame.prefab", "{}"},
    {"readme.txt", "read me"},
    {"Story/a.b/chapter", "one"},
    {"dlc1/story/ch1.txt", "dlc one"},
    {"dlc1/story/ch2.txt", "dlc two"},
    {"dlc1/art/bg.png", "bg"},
    {".hidden/skip.txt", "hidden"},
    {"UI/Common/Button.prefab.meta", "m"},
};

// nlohmann::json reads a brace list as an object when each element is a pair that starts with a
// string, and otherwise as an array. The extra braces around single entries therefore matter:
// {{"path", "/"}} is an object, {"path", "/"} alone an array of two strings.
nlohmann::json TwoPackages() {
    return {
        {"coreVersion", "1.2.3"},
        {"resourceVersion", "40"},
        {"packages",
         {{{"path", "/"},
           {"perFile", {"UI/Icons"}},
           {"bundles", {{"ui/shared.bndl", {"UI/Common", "Story/a.b"}}}},
           {"dependencies", {{"ui/icons/hero.bndl", {"ui/shared.bndl"}}}},
           {"cache", {{"ui/shared.bndl", 0x111}}}},
          {{"path", "/dlc1"}, {"version", 4}, {"builtin", false}}}},
        {"items", {{{"id", 0}, {"paths", {"/"}}}, {{"id", 7}, {"paths", {"/dlc1"}}, {"dependencies", {0}}}}}};
}

class PackerTest : public CatalogueFixture {};

// Packs, starts the catalogue over the result and checks that every bundle,
// every record and every map entry the packer wrote resolves.
TEST_F(PackerTest, TwoPackageFixtureResolvesThroughTheReaders) {
    auto result = Pack(MakeSource("two", kFiles), PackagedRoot(), TwoPackages());
    AssetBundleRouting::Instance().FirstInstall = true;
    ASSERT_EQ(StartCatalogue().error, "");
    auto& registry = AssetBundleVersionControl::Instance();
    auto& routing = AssetBundleRouting::Instance();

    // Each package brings its own map, hence a count of two after both have been loaded.
    QuikAssetFileMap map(nullptr);
    registry.ForeachPackagePathItem([&](const auto& entry) { map.LoadAssetMapping(entry.get()); });
    EXPECT_EQ(map.MapCount(), 2u);

    std::set<std::string> seen;
    for (const auto& bundle : result.bundles) {
        SCOPED_TRACE(bundle.name);
        auto record = registry.GetAssetBundleInfo(bundle.name);
        ASSERT_TRUE(record);
        EXPECT_TRUE(record->IsExist());
        std::string path = routing.RoutingPath(bundle.name);
        // Nothing has been packed into the download folder, so each bundle must route to the
        // packaged one.
        EXPECT_EQ(path, PackagedRoot() + "/" + bundle.name);
        // Hash and size are recomputed from the file on disk, which ties the record to the bytes
        // that were really written.
        EXPECT_EQ(FrameWork::FileHelper::md5file(path), record->md5key);
        EXPECT_EQ(static_cast<uint32_t>(FrameWork::FileHelper::fileSize(path)), record->size);
        auto loaded = host::AssetBundle::LoadFromFile(path);
        ASSERT_TRUE(loaded);
        for (const auto& asset : bundle.assets) {
            SCOPED_TRACE(asset);
            seen.insert(asset);
            // Looks the asset up by its content path; the entry gives the bundle that holds it and
            // the name to ask that bundle for.
            auto info = map.GetAssetInfo(asset);
            ASSERT_TRUE(info);
            EXPECT_EQ(info->assetBundleFileName, bundle.name);
            EXPECT_TRUE(loaded->Contains(info->assetName));
            // The package must also follow from the path alone, as "dlc1/art/bg.png" does to
            // "/dlc1".
            EXPECT_EQ(FrameWork::AssetPackageConfig::CheckPathPackage(asset),
                      std::optional<std::string>(bundle.package));
        }
        // Closed before the next bundle is opened, together with what was loaded from it.
        loaded->Unload(true);
    }
    EXPECT_EQ(seen.size(), 9u);  // hidden and .meta files are not content
    EXPECT_EQ(ReportCount(), 0u);

    // The layout the manifest asked for.
    EXPECT_EQ(map.GetAssetInfo("UI/Icons/Hero.PNG")->assetBundleFileName, "ui/icons/hero.bndl");
    EXPECT_EQ(map.GetAssetInfo("readme.txt")->assetBundleFileName, "readme.bndl");
    EXPECT_EQ(map.GetAssetInfo("Story/a.b/chapter")->assetBundleFileName, "ui/shared.bndl");
    EXPECT_EQ(map.GetAssetInfo("dlc1/story/ch2.txt")->assetBundleFileName, "dlc1/story.bndl");
    auto hero = registry.GetAssetBundleInfo("ui/icons/hero.bndl");
    EXPECT_EQ(hero->DependsAssetBundles, (std::vector<std::string>{"ui/shared.bndl"}));
    EXPECT_EQ(registry.GetAssetBundleInfo("ui/shared.bndl")->acheTypeValue, 0x111u);
    auto story = registry.GetAssetBundleInfo("dlc1/story.bndl");
    // 7 is the id of the item whose paths include "/dlc1", and 4 is the version set on that
    // package entry, so two parts of the manifest meet in one record.
    EXPECT_EQ(story->PackageId, 7);
    EXPECT_EQ(story->PackageVersion, 4);
    EXPECT_EQ(story->Rounting, FrameWork::RountingType::Local);

    // Every record of every package names a file that is there, the map
    // bundles under their "simple_" names included.
    for (const char* package : {"/", "/dlc1"}) {
        auto data = registry.GetAssetBundleVersionInfo(package);
        ASSERT_TRUE(data);
        // The two versions stand once at the top of the manifest and are written into the data of
        // both packages.
        EXPECT_EQ(data->m_PackVersion, std::optional<std::string>("1.2.3"));
        EXPECT_EQ(data->m_PathVersion, std::optional<std::string>("40"));
        for (const auto& record : data->InfoList()) {
            std::string path = PackagedRoot() + "/" + record->assetBundleName;
            // Goes from the records to the files, the reverse of the loop above, and so also
            // covers the map bundles.
            EXPECT_EQ(FrameWork::FileHelper::md5file(path), record->md5key) << record->assetBundleName;
        }
    }
    EXPECT_TRUE(registry.GetAssetBundleInfo("assetconfig/simple_assetinfo.bndl"));
    EXPECT_TRUE(registry.GetAssetBundleInfo("assetconfig/simple_assetinfo_dlc1.bndl"));
    auto dlcEntry = registry.GetPackagePathItem("/dlc1");
    ASSERT_TRUE(dlcEntry);
    EXPECT_FALSE(dlcEntry->Builtin);
    EXPECT_EQ(dlcEntry->PackageVersion, 4);
    EXPECT_EQ(registry.GetPackageItem(7)->Dependencies, (std::vector<int32_t>{0}));
    auto mapBundle =
        host::AssetBundle::LoadFromFile(PackagedRoot() + "/assetconfig/simple_assetinfo_dlc1.bndl");
    ASSERT_TRUE(mapBundle);
    // The bundle's file name is all lower case, but the asset inside keeps the capital in
    // "simple_assetInfo", so a lookup must use that spelling.
    EXPECT_EQ(mapBundle->GetAllAssetNames(),
              (std::vector<std::string>{"Assets/Lumara/Data/assetconfig/simple_assetInfo_dlc1.bytes"}));
    mapBundle->Unload(true);
}

TEST_F(PackerTest, PackingIsReproducible) {
    std::string source = MakeSource("same", kFiles);
    Pack(source, Folder() + "/one", TwoPackages());
    Pack(source, Folder() + "/two", TwoPackages());
    // Whole files are compared, so nothing that varies between runs, such as a time or the output
    // folder, may reach them.
    for (const auto& entry : fs::recursive_directory_iterator(Folder() + "/one")) {
        if (!entry.is_regular_file()) continue;
        std::string relative = entry.path().lexically_relative(Folder() + "/one").generic_string();
        EXPECT_EQ(Read(entry.path().string()), Read(Folder() + "/two/" + relative)) << relative;
    }
}

TEST_F(PackerTest, DownloadedContentRoutesToTheDownloadFolderAndAddedPackagesGetTheirMap) {
    // The main package ships with the application; the split package
    // arrives later through the download folder.
    Pack(MakeSource("main", {{"UI/a.txt", "a"}}), PackagedRoot(), {{"packages", {{{"path", "/"}}}}});
    AssetBundleRouting::Instance().FirstInstall = true;
    ASSERT_EQ(StartCatalogue().error, "");
    auto* resources = StartResources();
    const std::string mainMap = PackagedRoot() + "/assetconfig/simple_assetinfo.bndl";
    const std::string dlcMap = DownloadRoot() + "/assetconfig/simple_assetinfo_dlc9.bndl";
    // The baseline for the checks further down: the main map has been loaded once before the new
    // package appears.
    EXPECT_EQ(BundleLoads(mainMap), 1u);
    // The main package is listed again although this source has no file for it, so the new
    // configuration adds "/dlc9" without dropping "/".
    Pack(MakeSource("dlc", {{"dlc9/story/a.txt", "a"}}), DownloadRoot(),
         {{"routing", "Update"}, {"packages", {{{"path", "/"}}, {{"path", "/dlc9"}}}}});

    auto& registry = AssetBundleVersionControl::Instance();
    auto data = std::make_shared<FrameWork::AssetBundleVersionInfo>("/dlc9");
    ASSERT_TRUE(data->DeserializeNew(VersionFile(DownloadRoot(), "dlc9"), false));
    // Registered before the configuration is replaced, because the override makes the resource
    // manager load the new package's map, and the record of that map bundle should be known by
    // then.
    registry.LoadAssetBundlerVersionInfo("/dlc9", data);
    auto next = std::make_shared<FrameWork::AssetPackageConfig>();
    ASSERT_TRUE(next->Deserialize(Read(ConfigFile(DownloadRoot()))));
    registry.OverridePackageConfig(next);

    // Exactly the added package's map was loaded.
    EXPECT_EQ(BundleLoads(dlcMap), 1u);
    EXPECT_EQ(BundleLoads(mainMap), 1u);
    auto info = resources->GetAssetInfo("dlc9/story/a.txt");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->assetBundleFileName, "dlc9/story.bndl");
    EXPECT_EQ(AssetBundleRouting::Instance().RoutingPath("dlc9/story.bndl"),
              DownloadRoot() + "/dlc9/story.bndl");
}

TEST_F(PackerTest, ManifestMistakesAreRefused) {
    // "noext" lies at the top without an extension, which is the mistake the last case of the
    // first group needs.
    std::string source = MakeSource("bad", {{"UI/a.txt", "a"}, {"dlc1/b.txt", "b"}, {"noext", "x"}});
    struct Case {
        const char* name;
        nlohmann::json manifest;
    };
    const Case cases[] = {
        {"unknown key", {{"pakages", nlohmann::json::array()}}},
        {"wrong type", {{"resourceVersion", 12}}},
        {"file without an extension at the top", {{"packages", {{{"path", "/"}}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_ANY_THROW(Pack(source, Folder() + "/out-bad", c.manifest));
    }
    // Taken away so that the manifests below fail for their own mistake and not because of this
    // file.
    fs::remove(source + "/noext");
    // The manifests are well-formed JSON and fail on meaning: a name used twice, a reference to
    // nothing, or a path with ".." that would lead out of the output folder. In the "/dlc1" case,
    // UI/a.txt belongs to no listed package.
    const Case more[] = {
        {"one bundle in two packages",
         {{"packages",
           {{{"path", "/"}, {"bundles", {{"x.bndl", {"UI"}}}}},
            {{"path", "/dlc1"}, {"bundles", {{"x.bndl", {"dlc1"}}}}}}}}},
        {"unknown dependency",
         {{"packages", {{{"path", "/"}, {"dependencies", {{"ui.bndl", {"missing.bndl"}}}}}}}}},
        {"unsafe package path", {{"packages", {{{"path", "/../up"}}}}}},
        {"unsafe bundle name", {{"packages", {{{"path", "/"}, {"bundles", {{"../x.bndl", {"UI"}}}}}}}}},
        {"no package for a file", {{"packages", {{{"path", "/dlc1"}}}}}},
        {"item with an unknown package", {{"items", {{{"id", 1}, {"paths", {"/nope"}}}}}}},
    };
    for (const auto& c : more) {
        SCOPED_TRACE(c.name);
        EXPECT_ANY_THROW(Pack(source, Folder() + "/out-bad", c.manifest));
    }
    // An empty manifest is used so that the cleared setting is the mistake: without a version data
    // name the packer must refuse.
    config->VersionDataFileName.clear();
    EXPECT_ANY_THROW(Pack(source, Folder() + "/out-bad", nlohmann::json::object()));
}

TEST_F(PackerTest, TheCommandPacksAFolderWithItsManifest) {
    std::string source = MakeSource("cli", {{"UI/a.txt", "a"}});
    // The tool runs in its own process and cannot see the fixture's configuration, so the manifest
    // in the source folder carries the name itself.
    Write(source + "/pack.json", R"({"config": {"VersionDataFileName": "assetconfig/versiondata.bytes"},
                                     "resourceVersion": "3"})");
    std::string out = Folder() + "/cli-out";
    std::string command =
        std::string(LUMARA_BINARY_DIR) + "/tools/packer/lumara-pack --quiet '" + source + "' '" + out + "'";
    // The checks below read the output, so a failed run ends the test here and shows the command.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    FrameWork::AssetBundleVersionInfo main("/");
    // Reads the file straight from the output folder, without starting a catalogue.
    ASSERT_TRUE(main.DeserializeNew(out + "/assetconfig/new_versiondata.bytes", false));
    EXPECT_EQ(main.m_PathVersion, std::optional<std::string>("3"));
    // The folder "UI" became "ui.bndl" under the default layout, as the manifest lists no packages
    // or bundles.
    EXPECT_TRUE(main.GetAssetInfo("ui.bndl"));
    // The manifest lies among the content files but must not be copied to the output.
    EXPECT_FALSE(fs::exists(out + "/pack.json"));
    // A source folder that does not exist must give a non-zero exit status, which scripts can
    // test. The expected message is kept out of the test output.
    std::string failing = std::string(LUMARA_BINARY_DIR) + "/tools/packer/lumara-pack --quiet '" + Folder() +
                          "/nothing-here' '" + out + "' 2>/dev/null";
    EXPECT_NE(std::system(failing.c_str()), 0);
}

}  // namespace
}  // namespace contenttest
