/*
 * Checks how AssetPackageConfig reads, keeps and writes its two tables, and the naming and list
 * rules of the entry types inside them. The tests feed hand-assembled bytes to Deserialize, then
 * look at the tables, the stored result or the file that Serialize leaves on disk, so a mistake
 * shared by reader and writer cannot cancel itself out. Serialize depends on the state left
 * behind: a failed last read or an absent table makes it report and leave the file alone, while a
 * write that fails raises. Package lookup is tested on an object first and then through the
 * registered configuration.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "ContentFixture.h"
#include "content/AssetPackageConfig.h"
#include "content/ByteWriter.h"

namespace contenttest {
namespace {

using FrameWork::AssetPackageConfig;
using FrameWork::AssetPackageItem;
using FrameWork::AssetPackagePath;
using FrameWork::ByteWriter;

// The defaults are the main package's file names, so most cases give just a path. Tests fill this
// by position, as in {"/dlc1", 3, "m1.bndl"}, so the member order matters here even though the
// file stores the version before the path.
struct Entry {
    std::string dataPath;
    int32_t version = 0;
    std::string mapBundle = "assetconfig/assetinfo.bndl";
    std::string mapAsset = "Assets/Lumara/Data/assetconfig/assetInfo.bytes";
    std::string versionData = "assetconfig/versiondata.bytes";
    bool builtin = true;
    bool ignoreMapping = false;
};
struct Item {
    int32_t id = 0;
    std::vector<std::string> paths;
    std::vector<int32_t> deps;
    // The marker is -100 and not -1 because -1 is itself a value under test.
    int32_t pathCount = -100;  // written as paths.size() unless set
};

// The file layout, assembled by hand rather than by our writer.
std::string ConfigBytes(int32_t version, const std::vector<Entry>& entries, const std::vector<Item>& items) {
    // Some tests patch or cut the result at fixed offsets: the entry count starts at byte 4, the
    // first entry's version at byte 8 and the length of its DataPath at byte 12. Changing the
    // order of the writes moves those offsets.
    ByteWriter w;
    w.WriteInt32(version);
    w.WriteInt32(static_cast<int32_t>(entries.size()));
    for (const auto& e : entries) {
        w.WriteInt32(e.version);
        w.WriteString(e.dataPath);
        w.WriteString(e.mapBundle);
        w.WriteString(e.mapAsset);
        w.WriteString(e.versionData);
        w.WriteByte(e.builtin ? 7 : 0);  // any non-zero byte is true
        w.WriteBoolean(e.ignoreMapping);
    }
    w.WriteInt32(static_cast<int32_t>(items.size()));
    for (const auto& i : items) {
        w.WriteInt32(i.id);
        // The count can disagree with the strings that follow it: {1, {}, {}, -1} writes a count
        // of -1 and no path at all.
        w.WriteInt32(i.pathCount != -100 ? i.pathCount : static_cast<int32_t>(i.paths.size()));
        for (const auto& p : i.paths) w.WriteString(p);
        w.WriteInt32(static_cast<int32_t>(i.deps.size()));
        for (int32_t d : i.deps) w.WriteInt32(d);
    }
    return w.Take();
}

// Gives the keys in table order, which lets tests check order as well as content. The table must
// be present, because the optional is dereferenced without a test, so callers assert a successful
// Deserialize first.
std::vector<std::string> PathsOf(const AssetPackageConfig& config) {
    std::vector<std::string> out;
    for (const auto& slot : *config.AssetPackagePaths) out.push_back(slot.key);
    return out;
}

class AssetPackageConfigTest : public ContentFixture {};

TEST_F(AssetPackageConfigTest, WritesAndReadsBackTheSameTablesAndAShorterFileLeavesNoOldBytes) {
    AssetPackageConfig config;
    // The /dlc1 entry sets each field to something other than its default, so a swapped or dropped
    // field shows up in the checks below.
    ASSERT_TRUE(config.Deserialize(ConfigBytes(
        4, {{"/", 0}, {"/dlc1", 3, "m1.bndl", "a1.bytes", "v1.bytes", false, true}, {"/dlc1/sub", 5}},
        {{0, {"/"}, {}}, {2, {"/dlc1", "/dlc1/sub"}, {0, 1}}})));
    const std::string path = DownloadRoot() + "/assetconfig/splitPackage.data";
    // Without an argument Serialize picks its own target, which has to be the path built above.
    config.Serialize();
    ASSERT_TRUE(fs::exists(path));

    AssetPackageConfig back;
    ASSERT_TRUE(back.Deserialize(Read(path)));
    EXPECT_EQ(back.PackageConfigVersion, 4);
    EXPECT_EQ(PathsOf(back), (std::vector<std::string>{"/", "/dlc1", "/dlc1/sub"}));
    const auto& dlc = **back.AssetPackagePaths->Find("/dlc1");
    EXPECT_EQ(dlc.PackageVersion, 3);
    EXPECT_EQ(dlc.MapBundlePath, "m1.bndl");
    EXPECT_EQ(dlc.MapAssetPath, "a1.bytes");
    EXPECT_EQ(dlc.VersionDataPath, "v1.bytes");
    EXPECT_FALSE(dlc.Builtin);
    EXPECT_TRUE(dlc.IgnoreMapping);
    EXPECT_TRUE((*back.AssetPackagePaths->Find("/"))->Builtin);
    const auto& item = **back.AssetPackageItems->Find(2);
    EXPECT_EQ(item.PackageItems, (std::vector<std::string>{"/dlc1", "/dlc1/sub"}));
    EXPECT_EQ(item.Dependencies, (std::vector<int32_t>{0, 1}));
    // What was read back writes the same bytes again.
    AssetPackageConfig again;
    ASSERT_TRUE(again.Deserialize(Read(path)));
    again.Serialize(path + ".2");
    // Compared with the first written file and not with the input, since the input stores true as
    // 7 and Serialize need not choose that byte.
    EXPECT_EQ(Read(path + ".2"), Read(path));

    // Both flags are false so that the hand-made bytes can be compared exactly, whatever non-zero
    // byte Serialize uses for true.
    const Entry plain{"/", 0, "m.bndl", "a.bytes", "v.bytes", false, false};
    AssetPackageConfig small;
    ASSERT_TRUE(small.Deserialize(ConfigBytes(1, {plain}, {})));
    small.Serialize(path);
    // The earlier file at this path held three entries and two items. Exact equality with one
    // entry and no items shows that nothing of the longer file remains behind the new end.
    EXPECT_EQ(Read(path), ConfigBytes(1, {plain}, {}));
}

TEST_F(AssetPackageConfigTest, RepeatedKeysAreNoFailureTheLaterOneWins) {
    AssetPackageConfig config;
    ASSERT_TRUE(
        config.Deserialize(ConfigBytes(1, {{"/dlc", 1}, {"/", 0}, {"/dlc", 2}},
                                       {{5, {"/"}, {1, 1, 2, 1}}, {6, {}, {}}, {5, {"/dlc"}, {3, 3}}})));
    EXPECT_EQ(PathsOf(config), (std::vector<std::string>{"/dlc", "/"}));  // the first place, the later value
    EXPECT_EQ((*config.AssetPackagePaths->Find("/dlc"))->PackageVersion, 2);
    // Items 5, 6 and 5 again leave two records. The second 5 replaces the first as a whole: its
    // path list is {"/dlc"}, not a merge with {"/"}, and its dependencies {3, 3} shrink to {3}.
    ASSERT_EQ(config.AssetPackageItems->Count(), 2u);
    EXPECT_EQ((*config.AssetPackageItems->Find(5))->PackageItems, (std::vector<std::string>{"/dlc"}));
    EXPECT_EQ((*config.AssetPackageItems->Find(5))->Dependencies, (std::vector<int32_t>{3}));
    EXPECT_EQ(config.LastDeserializeResult(), std::optional<bool>(true));
}

// Each case answers false and keeps what was read before the fault.
TEST_F(AssetPackageConfigTest, FailuresAnswerFalseAndKeepWhatWasReadBefore) {
    const std::string good = ConfigBytes(9, {{"/"}, {"/dlc1"}}, {{1, {"/dlc1"}, {0}}, {2, {"/"}, {}}});
    // With no items the file ends in a four-byte item count, so the size minus 4 is the offset
    // just behind the last entry.
    const size_t itemsStart = ConfigBytes(9, {{"/"}, {"/dlc1"}}, {}).size() - 4;
    struct Case {
        const char* name;
        std::string bytes;
        size_t entries;  // package entries present afterwards
        size_t items;    // items present afterwards (npos: table absent)
    };
    std::string longString = ConfigBytes(9, {{"/"}}, {});
    // The two bytes decode as 0x10 + (0x7F << 7) = 16 + 16256 = 16272, far more than the bytes
    // left. The second one overwrites the '/' of the path, which does not matter because the
    // length already fails.
    longString[12] = static_cast<char>(0x90);  // the first entry's DataPath length grows past the data
    longString[13] = static_cast<char>(0x7F);
    // The two counts show where reading stopped. Cutting 6 bytes off the good file removes the
    // last item's dependency count (4) and its path "/" (2), so both entries and the first item
    // survive. An item count of 0 means the item table was begun but its first item failed; npos
    // means it was not reached.
    const Case cases[] = {
        {"empty", "", 0, std::string::npos},
        {"short header", good.substr(0, 6), 0, std::string::npos},
        {"cut inside the first entry", good.substr(0, 20), 0, std::string::npos},
        {"cut inside the item table", good.substr(0, good.size() - 6), 2, 1},
        {"cut right after the entries", good.substr(0, itemsStart), 2, std::string::npos},
        {"negative entry count", ConfigBytes(9, {}, {}).replace(4, 4, "\xff\xff\xff\xff"), 0,
         std::string::npos},
        {"negative path count", ConfigBytes(9, {{"/"}}, {{1, {}, {}, -1}}), 1, 0},
        {"path count beyond the data", ConfigBytes(9, {{"/"}}, {{1, {}, {}, 0x7FFFFFFF}}), 1, 0},
        {"LEB128 length beyond the data", longString, 0, std::string::npos},
        {"package path without '/'", ConfigBytes(9, {{"/"}, {"dlc"}}, {}), 1, std::string::npos},
        {"package path with a trailing '/'", ConfigBytes(9, {{"/dlc/"}}, {}), 0, std::string::npos},
        {"package path with ..", ConfigBytes(9, {{"/a/../.."}}, {}), 0, std::string::npos},
        {"package path with a backslash", ConfigBytes(9, {{"/a\\b"}}, {}), 0, std::string::npos},
        {"map bundle path with ..", ConfigBytes(9, {{"/", 0, "../x.bndl"}}, {}), 0, std::string::npos},
        {"version data path absolute", ConfigBytes(9, {{"/", 0, "m.bndl", "a", "/etc/v"}}, {}), 0,
         std::string::npos},
        {"map asset path with a scheme", ConfigBytes(9, {{"/", 0, "m.bndl", "http://h/a"}}, {}), 0,
         std::string::npos},
        {"item path unsafe", ConfigBytes(9, {{"/"}}, {{1, {"/x/./y"}, {}}}), 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AssetPackageConfig config;
        EXPECT_FALSE(config.Deserialize(c.bytes));
        EXPECT_EQ(config.LastDeserializeResult(), std::optional<bool>(false));
        EXPECT_FALSE(config.IsUsable());
        // An absent package table and an empty one both count as 0 here, unlike the item table,
        // where the difference is checked below.
        size_t entries = config.AssetPackagePaths ? config.AssetPackagePaths->Count() : 0;
        EXPECT_EQ(entries, c.entries);
        if (c.items == std::string::npos) {
            EXPECT_FALSE(config.AssetPackageItems.has_value());
        } else {
            ASSERT_TRUE(config.AssetPackageItems.has_value());
            EXPECT_EQ(config.AssetPackageItems->Count(), c.items);
        }
    }
}

TEST_F(AssetPackageConfigTest, SerializeRefusesAFailedOrIncompleteConfigurationAndKeepsTheFile) {
    const std::string path = DownloadRoot() + "/assetconfig/splitPackage.data";
    Write(path, "previous");
    AssetPackageConfig failed;
    ASSERT_TRUE(failed.Deserialize(ConfigBytes(1, {{"/"}}, {})));
    // The ten bytes end inside the first entry's version. The object had read well before, so this
    // shows that the latest result decides whether it may be written.
    EXPECT_FALSE(failed.Deserialize(ConfigBytes(1, {{"/"}}, {}).substr(0, 10)));
    failed.Serialize();
    EXPECT_EQ(Read(path), "previous");

    AssetPackageConfig fresh;  // never read: both tables absent
    fresh.Serialize(path);
    EXPECT_EQ(Read(path), "previous");
    AssetPackageConfig half;
    // Just one of the two tables is set, which is still incomplete even though no read has failed.
    half.AssetPackageItems.emplace();
    half.Serialize(path);
    EXPECT_EQ(Read(path), "previous");
    // One report for each of the three refused calls, in call order; none of them raised.
    EXPECT_EQ(ReportCount(), 3u);
    EXPECT_NE(Reports()[0].find("its last read failed"), std::string::npos);
    EXPECT_NE(Reports()[1].find("a table is absent"), std::string::npos);

    // Built in code: both tables set, never read, so usable.
    AssetPackageConfig built;
    built.AssetPackagePaths.emplace();
    built.AssetPackageItems.emplace();
    built.Serialize(path);
    // The version, the entry count and the item count, four bytes apiece, are all that an empty
    // configuration holds.
    EXPECT_EQ(Read(path).size(), 12u);
}

TEST_F(AssetPackageConfigTest, AWriteThatDiesBeforeTheRenameLeavesTheOldFileWhole) {
    const std::string path = DownloadRoot() + "/assetconfig/splitPackage.data";
    const std::string old = ConfigBytes(3, {{"/"}, {"/dlc"}}, {});
    Write(path, old);
    AssetPackageConfig config;
    ASSERT_TRUE(config.Deserialize(ConfigBytes(4, {{"/"}}, {})));
    // The hook runs after the new content has been written but before it takes the target's name,
    // so raising here stands for a crash at the last moment at which the old file is still in
    // place.
    FrameWork::ContentFile::BeforeRename = [](const std::string&) { throw std::runtime_error("power cut"); };
    EXPECT_THROW(config.Serialize(path), std::runtime_error);
    EXPECT_EQ(Read(path), old);
    size_t files = 0;
    // Counts regular files in the target folder; a leftover temporary file would make it 2.
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1u);  // no temporary file left behind
    // A target in a folder that cannot be made raises too.
    Write(DownloadRoot() + "/blocker", "x");
    // The hook is static and outlives the call, and it raises the same type the next check
    // expects. Clearing it ensures that the exception comes from the folder that cannot be made,
    // since "blocker" is a plain file.
    FrameWork::ContentFile::BeforeRename = nullptr;
    EXPECT_THROW(config.Serialize(DownloadRoot() + "/blocker/splitPackage.data"), std::runtime_error);
}

TEST_F(AssetPackageConfigTest, PackageFileNamesDeriveFromThePackagePath) {
    struct Case {
        std::string packagePath, filePath, expected;
    };
    // The package path becomes a suffix of the file's stem, with '/' turned into '_': "/a/b" gives
    // "_a_b", and "dlc" without its slash still gives "_dlc". "/" and "" leave the name unchanged.
    const Case cases[] = {
        {"/", "assetconfig/assetinfo.bndl", "assetconfig/assetinfo.bndl"},
        {"", "assetconfig/assetinfo.bndl", "assetconfig/assetinfo.bndl"},
        {"/dlc1", "assetconfig/assetinfo.bndl", "assetconfig/assetinfo_dlc1.bndl"},
        {"/a/b", "S.data", "S_a_b.data"},
        {"dlc", "x/S.data", "x/S_dlc.data"},
        // Every occurrence of the stem is replaced, also in the folder part.
        {"/d", "info/info.bytes", "info_d/info_d.bytes"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AssetPackagePath::TrimPackageFilePath(c.packagePath, c.filePath), c.expected);
    // An empty stem would have nothing to find.
    EXPECT_THROW(AssetPackagePath::TrimPackageFilePath("/d", "folder/"), std::invalid_argument);
    // The main package would need no suffix, yet an empty file path is still refused, so that test
    // comes before the unchanged return.
    EXPECT_THROW(AssetPackagePath::TrimPackageFilePath("/", ""), std::invalid_argument);

    AssetPackagePath entry;
    // Setting the path also renames the three files that belong to the package.
    entry.SetPackagePath("/dlc1");
    EXPECT_EQ(entry.DataPath, "/dlc1");
    EXPECT_EQ(entry.MapAssetPath, "Assets/Lumara/Data/assetconfig/assetInfo_dlc1.bytes");
    EXPECT_EQ(entry.MapBundlePath, "assetconfig/assetinfo_dlc1.bndl");
    EXPECT_EQ(entry.VersionDataPath, "assetconfig/versiondata_dlc1.bytes");
    EXPECT_EQ(entry.NewVersionDataPath(), "assetconfig/new_versiondata_dlc1.bytes");
    EXPECT_FALSE(entry.IsMainPackage());
    entry.SetPackageVersion(5);
    EXPECT_EQ(entry.PackageVersion, 5);
    // The names return to their plain forms, so they are derived from fixed base names and not
    // from the current ones, which would keep "_dlc1".
    entry.SetPackagePath("/");
    EXPECT_EQ(entry.NewVersionDataPath(), "assetconfig/new_versiondata.bytes");  // the cache follows the name
    EXPECT_TRUE(entry.IsMainPackage());
    entry.SetPackageVersion(5);
    // The main package ends at version 0 after being given 5, where "/dlc1" kept the 5.
    EXPECT_EQ(entry.PackageVersion, 0);

    AssetPackagePath unnamed;
    EXPECT_THROW(unnamed.NewVersionDataPath(), std::invalid_argument);
    // No test for an existing prefix: the name is prefixed again.
    unnamed.VersionDataPath = "v/new_a.bytes";
    // The prefix goes on the file name behind the last '/', not in front of the folder.
    EXPECT_EQ(unnamed.NewVersionDataPath(), "v/new_new_a.bytes");
}

TEST(AssetPackageItemTest, ListsAndWalks) {
    AssetPackageItem item(4);
    EXPECT_EQ(item.PackageId, 4);
    item.AddSubPackagePath("/a");
    item.AddSubPackagePath("/a");
    item.UpdateSubPackagePath("/a", "/b");
    item.UpdateSubPackagePath("/missing", "/c");
    // After the four calls "/a" is listed once, and "/c" is there although "/missing" had nothing
    // to replace: an update adds the new path even when the old one is absent.
    EXPECT_EQ(item.PackageItems, (std::vector<std::string>{"/a", "/b", "/c"}));
    item.AddDependency(1);
    item.AddDependency(2);
    item.AddDependency(1);
    EXPECT_EQ(item.Dependencies, (std::vector<int32_t>{1, 2}));

    std::vector<std::string> seen;
    // The path is recorded before the throw, so equal lists prove that the walk went on to the
    // later paths.
    item.ForeachPackagePath([&](const std::string& path) {
        seen.push_back(path);
        if (path == "/a") throw std::runtime_error("callback failure");
    });
    EXPECT_EQ(seen, item.PackageItems);
    std::vector<int32_t> ids;
    item.ForeachPackageDependencies([&](int32_t id) {
        ids.push_back(id);
        // Throws a plain int, so a handler limited to std::exception would not be enough to keep
        // this walk going.
        throw 5;
    });
    EXPECT_EQ(ids, item.Dependencies);
    // An empty callback is accepted; the check is simply that the call returns.
    item.ForeachPackagePath(nullptr);
    EXPECT_STREQ(AssetPackageItem::MainPackagePath, "/");
}

TEST_F(AssetPackageConfigTest, PackageOfAnAssetMatchesWholeSegmentsMostSegmentsFirst) {
    AssetPackageConfig config;
    ASSERT_TRUE(config.Deserialize(ConfigBytes(1, {{"/"}, {"/dlc1"}, {"/dlc1/sub"}, {"/dlc10"}}, {})));
    struct Case {
        std::string asset;
        std::string expected;
    };
    // A package matches when its segments are the leading segments of the asset path:
    // "dlc1/subway/z.png" shares "dlc1" but not "sub", so it falls back to "/dlc1". A leading '/'
    // or the "Assets/Lumara/Data/" prefix makes no difference, and "/" takes whatever is left.
    const Case cases[] = {
        {"dlc10/x.png", "/dlc10"},
        {"/dlc1/x.png", "/dlc1"},
        {"dlc1", "/dlc1"},
        {"dlc1x/y.png", "/"},
        {"dlc1/sub/z.png", "/dlc1/sub"},
        {"dlc1/subway/z.png", "/dlc1"},
        {"Assets/Lumara/Data/dlc1/sub/z.png", "/dlc1/sub"},
        {"UI/Icons/Hero.png", "/"},
        {"", "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asset);
        EXPECT_EQ(config.FindPathPackage(c.asset), std::optional<std::string>(c.expected));
    }
    AssetPackageConfig noMain;
    ASSERT_TRUE(noMain.Deserialize(ConfigBytes(1, {{"/dlc1"}}, {})));
    // Without a "/" entry there is no fallback, so a path that matches nothing gives no value.
    EXPECT_EQ(noMain.FindPathPackage("dlc10/x"), std::nullopt);
    EXPECT_EQ(AssetPackageConfig().FindPathPackage("x"), std::nullopt);
    EXPECT_EQ(config.ToString(), "AssetPackageConfig-1");

    // The static form searches the registered configuration.
    auto registered = std::make_shared<AssetPackageConfig>(config);
    // CheckPathPackage receives no configuration, so it can answer "/dlc10" only by searching the
    // copy registered here.
    FrameWork::AssetBundleVersionControl::Instance().OverridePackageConfig(registered);
    EXPECT_EQ(AssetPackageConfig::CheckPathPackage("dlc10/a/b.txt"), std::optional<std::string>("/dlc10"));
}

}  // namespace
}  // namespace contenttest
