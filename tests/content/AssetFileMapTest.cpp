/*
 * Checks how an asset path is turned into a bundle name and an asset name through maps registered
 * per package, and how those maps are loaded. The first group feeds hand-made map bytes straight
 * to the map and covers lookups, bad input and the order of packages. A separate test covers the
 * record pool with its fixed size. The last group writes real bundles at the packaged root and
 * loads the maps through routing, so there the main version info must be registered before a map
 * bundle is listed in it.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "CatalogueFixture.h"
#include "content/AssetInfoPool.h"
#include "content/ByteWriter.h"
#include "content/QuikAssetFileMap.h"
#include "platform/host/AssetBundle.h"

namespace contenttest {
namespace {

using FrameWork::AssetInfo;
using FrameWork::QuikAssetFileMap;

// Map bytes assembled by hand: bundle names, then (key, index) entries.
std::string MapBytes(const std::vector<std::string>& bundles,
                     const std::vector<std::pair<std::string, int32_t>>& entries,
                     std::optional<int32_t> bundleCount = std::nullopt) {
    // The leading number and text take arbitrary values here, and another test writes 0 and an
    // empty text instead. Lookups rest only on the two lists that follow.
    FrameWork::ByteWriter w;
    w.WriteInt32(42);
    w.WriteString("whatever the content build puts here");
    // The optional count replaces the real number of names, which lets a test announce more
    // bundles than it writes, or a negative number.
    w.WriteInt32(bundleCount.value_or(static_cast<int32_t>(bundles.size())));
    for (const auto& b : bundles) w.WriteString(b);
    w.WriteInt32(static_cast<int32_t>(entries.size()));
    for (const auto& [key, index] : entries) {
        w.WriteString(key);
        // An index of 0 or more picks a name from the bundle list, and -1 means the bundle name is
        // made from the asset path itself.
        w.WriteInt32(index);
    }
    return w.Take();
}

class FileMapTest : public CatalogueFixture {
protected:
    // Made once the configuration is in place: the map reads it when made.
    void SetUp() override {
        CatalogueFixture::SetUp();
        owned = std::make_unique<QuikAssetFileMap>(nullptr);
    }
    // Empty until SetUp has run, so map() must not be called earlier.
    std::unique_ptr<QuikAssetFileMap> owned;
    QuikAssetFileMap& map() { return *owned; }
};

// The folder of a path is its key. The bundle name comes from the list for an index, and for -1 it
// is the path in lower case with its extension replaced by ".bndl".
TEST_F(FileMapTest, PathsResolveByDirectoryKey) {
    // The "UI" entry is there to catch wrong matches: paths in "UI/Icons" and "UI/Common" must use
    // their own key and not a parent folder that points to x.bndl.
    map().LoadAssetMapping(
        "/", MapBytes({"UI/Common.bndl", "x.bndl"},
                      {{"UI/Icons", -1}, {"UI/Common", 0}, {"readme", 1}, {"a.b", -1}, {"UI", 1}}));
    struct Case {
        std::string path, bundle;
    };
    // For the last case the key is "a.b" with -1. The last '.' of "a.b/c" sits in the folder name,
    // so the cut leaves "a" and the bundle becomes "a.bndl".
    const Case cases[] = {
        {"UI/Icons/Hero.PNG", "ui/icons/hero.bndl"},
        {"UI/Common/Button.prefab", "UI/Common.bndl"},  // as stored, no case change
        {"readme.txt", "x.bndl"},                       // no '/': the part before the last '.'
        {"a.b/c", "a.bndl"},                            // cut at the last '.', here in the folder name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto info = map().GetAssetInfo(c.path);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->assetBundleFileName, c.bundle);
        EXPECT_EQ(info->fileName, c.path);
        EXPECT_EQ(info->assetName, "Assets/Lumara/Data/" + c.path);
    }
    EXPECT_EQ(ReportCount(), 0u);
    // The key is exact: another case is another key.
    EXPECT_EQ(map().GetAssetInfo("ui/icons/hero.png"), nullptr);
    // Asking again shows that a failed lookup leaves nothing behind that could answer the second
    // call.
    EXPECT_EQ(map().GetAssetInfo("ui/icons/hero.png"), nullptr);
    EXPECT_EQ(ReportCount(), 2u);  // one report per failed call
    EXPECT_EQ(Reports()[0], "ui/icons/hero.png Not Find AssetFileMap");
}

// A path with an unknown key gives null and a report, but a path that cannot be taken apart, or an
// index with no bundle behind it, raises without one.
TEST_F(FileMapTest, InvalidPathsAndIndicesRaise) {
    map().LoadAssetMapping("/", MapBytes({"only.bndl"}, {{"Dir", -1}, {"Far", 5}}));
    // With neither '/' nor '.' there is nothing to cut a key from.
    EXPECT_THROW(map().GetAssetInfo("noslashnodot"), std::invalid_argument);
    EXPECT_THROW(map().GetAssetInfo(""), std::invalid_argument);
    // The key "Dir" is found, but its -1 needs an extension to cut off and the path has none.
    EXPECT_THROW(map().GetAssetInfo("Dir/noext"), std::invalid_argument);
    // Index 5 with a single bundle name. The load accepted it, so the range is checked only when
    // the entry is used.
    EXPECT_THROW(map().GetAssetInfo("Far/x.png"), std::out_of_range);
    EXPECT_EQ(ReportCount(), 0u);
}

// A failed reload does not fall back to the package's earlier map: the old one is gone as well.
TEST_F(FileMapTest, UnreadableMapsRaiseAndLeaveThePackageWithoutAMap) {
    const std::string good = MapBytes({"a.bndl"}, {{"Dir", 0}});
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string longName = good;
    // The text length follows the four-byte number, hence offset 4. The two bytes decode to 127 +
    // 127 * 128 = 16383, which runs past the data.
    longName[4] = static_cast<char>(0xFF);  // header text length beyond the data
    longName[5] = static_cast<char>(0x7F);
    const Case cases[] = {
        {"empty", ""},
        {"truncated", good.substr(0, good.size() - 2)},
        {"negative bundle count", MapBytes({}, {}, -1)},
        {"bundle count beyond the data", MapBytes({}, {}, 0x7FFFFFFF)},
        {"length beyond the data", longName},
        {"duplicate key", MapBytes({"a.bndl"}, {{"Dir", 0}, {"Other", -1}, {"Dir", 0}})},
        {"bundle name with ..", MapBytes({"../../a.bndl"}, {{"Dir", 0}})},
        {"absolute bundle name", MapBytes({"/a.bndl"}, {{"Dir", 0}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        map().LoadAssetMapping("/", good);
        ASSERT_TRUE(map().GetAssetInfo("Dir/f.png"));
        // Clears the record kept for "Dir/f.png". The good map is then loaded again so that the
        // bad load has a map to displace.
        map().Reset();
        map().LoadAssetMapping("/", good);
        EXPECT_ANY_THROW(map().LoadAssetMapping("/", c.bytes));
        EXPECT_EQ(map().MapCount(), 0u);
        // A path not asked for before, so no kept record can answer in place of the map.
        EXPECT_EQ(map().GetAssetInfo("Dir/g.png"), nullptr);
    }
    // A count of entries below 1 means none.
    FrameWork::ByteWriter w;
    w.WriteInt32(0);
    w.WriteString("");
    w.WriteInt32(0);
    // A negative entry count is read as no entries and the map still registers, whereas a negative
    // bundle count makes the load raise.
    w.WriteInt32(-5);
    map().LoadAssetMapping("/", w.Data());
    EXPECT_EQ(map().MapCount(), 1u);
}

// Maps are searched in the order their packages were first registered, so a key present in both is
// answered by "/".
TEST_F(FileMapTest, TheFirstRegisteredPackageWinsAndAReloadKeepsItsPlace) {
    map().LoadAssetMapping("/", MapBytes({"main.bndl"}, {{"Shared", 0}}));
    map().LoadAssetMapping("/dlc", MapBytes({"dlc.bndl"}, {{"Shared", 0}, {"Dlc", 0}}));
    EXPECT_EQ(map().GetAssetInfo("Shared/a.png")->assetBundleFileName, "main.bndl");
    EXPECT_EQ(map().GetAssetInfo("Dlc/a.png")->assetBundleFileName, "dlc.bndl");

    // The reload takes over the old place. Had it moved to the end, "/dlc" would now answer for
    // "Shared".
    map().LoadAssetMapping("/", MapBytes({"main2.bndl"}, {{"Shared", 0}}));
    EXPECT_EQ(map().GetAssetInfo("Shared/b.png")->assetBundleFileName, "main2.bndl");
    // A resolved record is kept: the path already looked up answers as before.
    EXPECT_EQ(map().GetAssetInfo("Shared/a.png")->assetBundleFileName, "main.bndl");

    // A value below -1 stored for a key does not decide: the next map does.
    map().LoadAssetMapping("/", MapBytes({}, {{"Shared", -7}}));
    // Uses a fresh path, because a path resolved earlier would answer from its kept record without
    // a search.
    EXPECT_EQ(map().GetAssetInfo("Shared/c.png")->assetBundleFileName, "dlc.bndl");

    map().RemoveAssetMapping("/");
    // Removing a package that was not registered does nothing: the count goes from 2 to 1 through
    // the first call alone.
    map().RemoveAssetMapping("/unknown");
    EXPECT_EQ(map().MapCount(), 1u);
    map().Reset();
    EXPECT_EQ(map().MapCount(), 0u);
    // This path was resolved earlier, so null here shows that Reset drops the kept records along
    // with the maps.
    EXPECT_EQ(map().GetAssetInfo("Shared/a.png"), nullptr);
}

// With two slashes the methods differ: the bundle name takes the prefix after the first, giving
// "a/simple_b/Map.bndl", while the asset name takes it after the last.
TEST(FileMapNames, SimplePrefixGoesAfterTheFirstOrLastSlash) {
    EXPECT_EQ(QuikAssetFileMap::MapBundleFileName("assetconfig/assetinfo.bndl"),
              "assetconfig/simple_assetinfo.bndl");
    EXPECT_EQ(QuikAssetFileMap::MapBundleFileName("assetinfo.bndl"), "simple_assetinfo.bndl");
    EXPECT_EQ(QuikAssetFileMap::MapBundleFileName("a/b/Map.bndl"), "a/simple_b/Map.bndl");
    EXPECT_EQ(QuikAssetFileMap::MapAssetName("Assets/Lumara/Data/assetconfig/assetInfo.bytes"),
              "Assets/Lumara/Data/assetconfig/simple_assetInfo.bytes");
    EXPECT_EQ(QuikAssetFileMap::MapAssetName("assetInfo.bytes"), "simple_assetInfo.bytes");
}

TEST(AssetInfoPoolTest, RecyclesTheOldestRecordInPlaceInOrderOfFirstLookup) {
    FrameWork::AssetInfoPool pool;
    // The loop below relies on this size: p0 and 255 more paths fill the pool exactly, so p256 is
    // the first to recycle.
    ASSERT_EQ(FrameWork::AssetInfoPool::MAXPOOL_SIZE, 256);
    auto first = pool.GetInfoOrEmpty("p0");
    first->assetBundleFileName = "resolved.bndl";
    for (int i = 1; i < 256; ++i) {
        pool.GetInfoOrEmpty("p" + std::to_string(i));
        EXPECT_EQ(pool.GetInfoOrEmpty("p0"), first);  // a hit does not refresh its age
    }
    EXPECT_EQ(pool.Count(), 256u);
    EXPECT_EQ(pool.Find("p0"), first);

    auto next = pool.GetInfoOrEmpty("p256");
    // A caller that holds on to a record will see it change to another path once 256 newer paths
    // have been asked for. Copy the fields if they must last longer.
    EXPECT_EQ(next, first);  // the same object, now for the new path
    EXPECT_EQ(next->fileName, "p256");
    // The fields resolved for the old path are cleared, so a recycled record cannot pass off p0's
    // bundle as its own.
    EXPECT_EQ(next->assetBundleFileName, "");
    EXPECT_EQ(next->assetName, "");
    EXPECT_EQ(pool.Find("p0"), nullptr);
    EXPECT_EQ(pool.Count(), 256u);

    // p1 is now the oldest, since p0's return counts as a new first lookup.
    auto again = pool.GetInfoOrEmpty("p0");  // recycles p1's record
    EXPECT_EQ(again->fileName, "p0");
    EXPECT_EQ(pool.Find("p1"), nullptr);
    pool.Reset();
    EXPECT_EQ(pool.Count(), 0u);
}

class FileMapBundleTest : public CatalogueFixture {
protected:
    std::shared_ptr<FrameWork::AssetPackagePath> Entry(const std::string& path) {
        auto entry = std::make_shared<FrameWork::AssetPackagePath>();
        entry->SetPackagePath(path);
        return entry;
    }
    // The map bundle of `entry` at the packaged root, listed in the main
    // package's records so routing finds it.
    void WriteMapBundle(const FrameWork::AssetPackagePath& entry, const std::string& bytes) {
        // The bundle and asset names go through the map's own naming methods, so the fixture
        // writes under the names the loader looks for.
        std::string name = QuikAssetFileMap::MapBundleFileName(entry.MapBundlePath);
        testsupport::BundleBuilder()
            .Add(QuikAssetFileMap::MapAssetName(entry.MapAssetPath), bytes)
            .Write(PackagedRoot() + "/" + name);
        auto record = std::make_shared<FrameWork::AssetBundleInfo>();
        record->assetBundleName = name;
        auto main = FrameWork::AssetBundleVersionControl::Instance().GetAssetBundleVersionInfo("/");
        main->AddAssetInfo(record);
        // Must come after AddAssetInfo, which sets Update and would send the loader to the
        // download folder instead of the packaged root.
        record->Rounting = FrameWork::RountingType::Local;
    }
    void SetUp() override {
        CatalogueFixture::SetUp();
        // The version registry is a single instance shared by the tests, so it is emptied before
        // "/" gets a fresh info. WriteMapBundle fetches that info and needs it to be there.
        CleanRegistry();
        FrameWork::AssetBundleVersionControl::Instance().LoadAssetBundlerVersionInfo(
            "/", std::make_shared<FrameWork::AssetBundleVersionInfo>("/"));
        owned = std::make_unique<QuikAssetFileMap>(nullptr);
    }
    std::unique_ptr<QuikAssetFileMap> owned;
    QuikAssetFileMap& map() { return *owned; }
};

TEST_F(FileMapBundleTest, MapsLoadFromTheirBundleWhichIsUnloadedAfterwards) {
    auto main = Entry("/");
    WriteMapBundle(*main, MapBytes({}, {{"UI", -1}}));
    map().LoadAssetMapping(main.get());
    EXPECT_EQ(map().MapCount(), 1u);
    EXPECT_EQ(map().GetAssetInfo("UI/x.png")->assetBundleFileName, "ui/x.bndl");
    // LoadedBundles also lists bundles that have been unloaded, so the loop checks every bundle
    // opened so far.
    for (const auto& bundle : Host().LoadedBundles()) EXPECT_TRUE(bundle->IsUnloaded()) << bundle->FilePath();

    // Bad bytes raise, leave the package without a map and still unload.
    WriteMapBundle(*main, "bad");
    // The exception must not skip the unload, which the loop below checks after the failed load.
    EXPECT_ANY_THROW(map().LoadAssetMapping(main.get()));
    EXPECT_EQ(map().MapCount(), 0u);
    for (const auto& bundle : Host().LoadedBundles()) EXPECT_TRUE(bundle->IsUnloaded()) << bundle->FilePath();

    // IgnoreMapping skips a package whose map bundle is there.
    main->IgnoreMapping = true;
    // Good bytes are written again, so only the flag can explain why no map is registered.
    WriteMapBundle(*main, MapBytes({}, {{"UI", -1}}));
    map().LoadAssetMapping(main.get());
    // A null entry is accepted and ignored.
    map().LoadAssetMapping(nullptr);
    EXPECT_EQ(map().MapCount(), 0u);
}

// A package need not have a map, so its absence is no error. This differs from a map that is there
// but unreadable, which raises.
TEST_F(FileMapBundleTest, AMissingBundleOrMapAssetRegistersNothingAndSaysNothing) {
    auto dlc = Entry("/dlc1");
    auto name = QuikAssetFileMap::MapBundleFileName(dlc->MapBundlePath);
    auto record = std::make_shared<FrameWork::AssetBundleInfo>();
    record->assetBundleName = name;
    // The record is listed under "/" although the bundle belongs to "/dlc1", and no file is
    // written yet, so routing finds a path with nothing behind it.
    FrameWork::AssetBundleVersionControl::Instance().GetAssetBundleVersionInfo("/")->AddAssetInfo(record);
    record->Rounting = FrameWork::RountingType::Local;
    // Drops whatever setup logged, so the error count below covers the load alone.
    driver->ClearLogs();
    map().LoadAssetMapping(dlc.get());
    EXPECT_EQ(map().MapCount(), 0u);
    EXPECT_EQ(ReportCount(), 0u);
    EXPECT_EQ(driver->CountLogs(host::LogType::Error), 0u);

    // Now the bundle opens but does not hold the map asset. Nothing is registered, and the bundle
    // still has to be unloaded.
    testsupport::BundleBuilder().Add("other.bytes", "x").Write(PackagedRoot() + "/" + name);
    map().LoadAssetMapping(dlc.get());
    EXPECT_EQ(map().MapCount(), 0u);
    for (const auto& bundle : Host().LoadedBundles()) EXPECT_TRUE(bundle->IsUnloaded());
}

}  // namespace
}  // namespace contenttest
