/*
 * Checks the strings PathTool produces: folders computed by InitPathTool from the device folders
 * and the configuration, file names joined to them, and download addresses for bundles. The layout
 * tests run on a fixture that has a host; the join and address tests call static functions and
 * need none. The folder fields are static strings, so a change to the configuration shows in them
 * only after InitPathTool runs again. The last test clears them to show what the joins give
 * without any layout.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "support/FrameworkFixture.h"
#include "framework/PathTool.h"
#include "framework/StringHelper.h"

using FrameWork::PathTool;

namespace {

// Adds nothing but a suite name; driver, config and Device() come from the base.
class PathLayout : public testsupport::NamedLayoutFixture {};

// Comparison is by exact string, so separators count: the storage folder ends in a slash and the
// download folder does not. Go by the expected strings, not the method names:
// TempDownLoadPath("3") lies below hotDownloadPath, while PackageDownloadPath("3") lies below
// tempDownloadPath, the folder that the untagged TempDownLoadPath() returns. The two Android
// variants leave out the streaming folder and give a relative name.
TEST_F(PathLayout, InitPathToolSetsEveryField) {
    const auto& d = Device();
    struct Case {
        const char* field;
        // Held as std::string because many rows store the result of a method call, which has to
        // outlive the row's expression.
        std::string actual;
        std::string expected;
    };
    const Case cases[] = {
        {"StreamAssetBuildPath", PathTool::StreamAssetBuildPath, "updata"},
        {"AssetBundleBuildPath", PathTool::AssetBundleBuildPath, d.streamingAssetsPath + "/updata"},
        {"PlatformDownLoadPath", PathTool::PlatformDownLoadPath, d.persistentDataPath + "/updata"},
        {"m_AssetDataPath", PathTool::m_AssetDataPath, d.dataPath + "/Lumara/Data"},
        {"m_AssetFrameWorkPath", PathTool::m_AssetFrameWorkPath, d.dataPath + "/FrameWork"},
        {"m_AssetAppPath", PathTool::m_AssetAppPath, d.dataPath + "/Game"},
        {"m_EditorAssetDataPath", PathTool::m_EditorAssetDataPath, "Assets/Lumara/Data"},
        {"m_kivoStoragePath", PathTool::m_kivoStoragePath, d.temporaryCachePath + "/storage/"},
        {"_persistentDataPath", PathTool::_persistentDataPath, d.persistentDataPath},
        {"DownLoadPath()", PathTool::DownLoadPath(), d.persistentDataPath + "/updata"},
        {"StreamingAssetBundlePath()", PathTool::StreamingAssetBundlePath(),
         d.streamingAssetsPath + "/updata"},
        {"AssetDataPath()", PathTool::AssetDataPath(), d.dataPath + "/Lumara/Data"},
        {"AssetFrameWorkPath()", PathTool::AssetFrameWorkPath(), d.dataPath + "/FrameWork"},
        {"AssetAppRootPath()", PathTool::AssetAppRootPath(), d.dataPath + "/Game"},
        {"EditorAssetDataPath()", PathTool::EditorAssetDataPath(), "Assets/Lumara/Data"},
        {"KivoStaoragePath()", PathTool::KivoStaoragePath(), d.temporaryCachePath + "/storage/"},
        {"CombineDownLoadPath", PathTool::CombineDownLoadPath("a/b.bndl"),
         d.persistentDataPath + "/updata/a/b.bndl"},
        {"CombineLocalLoadPath", PathTool::CombineLocalLoadPath("a.bndl"),
         d.streamingAssetsPath + "/updata/a.bndl"},
        {"CombineAssetDataPath", PathTool::CombineAssetDataPath("t.csv"), d.dataPath + "/Lumara/Data/t.csv"},
        {"CombieLocalStreamAssetPath", PathTool::CombieLocalStreamAssetPath("x"),
         d.streamingAssetsPath + "/x"},
        {"CombineAndroidLoadPath", PathTool::CombineAndroidLoadPath("a.bndl"), "updata/a.bndl"},
        {"CombineAndroidStreamAssetPath", PathTool::CombineAndroidStreamAssetPath("a/b"), "a/b"},
        {"TempDownLoadPath()", PathTool::TempDownLoadPath(),
         d.persistentDataPath + "/updata/tempDownloadPath"},
        {"HotUpdateTempDownLoadPath()", PathTool::HotUpdateTempDownLoadPath(),
         d.persistentDataPath + "/updata/hotDownloadPath"},
        {"DynamicLoadTempDownloadPath()", PathTool::DynamicLoadTempDownloadPath(),
         d.persistentDataPath + "/updata/dynamicDownloadPath"},
        {"TempDownLoadPath(tag)", PathTool::TempDownLoadPath("3"),
         d.persistentDataPath + "/updata/hotDownloadPath/3"},
        {"PackageDownloadPath(tag)", PathTool::PackageDownloadPath("3"),
         d.persistentDataPath + "/updata/tempDownloadPath/3"},
        {"DynamicDownloadPath(tag)", PathTool::DynamicDownloadPath("3"),
         d.persistentDataPath + "/updata/dynamicDownloadPath/3"},
        {"CombineTempDownloadPath", PathTool::CombineTempDownloadPath("f"),
         d.persistentDataPath + "/updata/tempDownloadPath/f"},
    };
    // The field label is added to the message, since otherwise a failure would not tell which row
    // it came from.
    for (const auto& k : cases) EXPECT_EQ(k.actual, k.expected) << k.field;
}

// The bundle folder name feeds both the streaming and the download path, and the data path feeds
// both the absolute and the "Assets" one, so both members of each pair must change together.
TEST_F(PathLayout, PathsFollowTheConfiguredBundleFolderAndDataPath) {
    config->assetBundleBuildPath = "bundles";
    config->DataPath = "/Other";
    // The fields are stored strings, so the new configuration values have no effect on them until
    // this call.
    PathTool::InitPathTool(*config);
    EXPECT_EQ(PathTool::AssetBundleBuildPath, Device().streamingAssetsPath + "/bundles");
    EXPECT_EQ(PathTool::PlatformDownLoadPath, Device().persistentDataPath + "/bundles");
    EXPECT_EQ(PathTool::m_AssetDataPath, Device().dataPath + "/Other");
    EXPECT_EQ(PathTool::m_EditorAssetDataPath, "Assets/Other");
}

TEST_F(PathLayout, PersistentDataPathIsCachedButImageCacheAsksEachTime) {
    std::string first = PathTool::PersistentDataPath();
    std::string moved = testsupport::MakeTempDir("moved-persistent");
    // Moves the folder on the device after the layout was computed, which separates the methods
    // that read the cached field from those that ask the device.
    driver->Host().Device().persistentDataPath = moved;
    EXPECT_EQ(PathTool::PersistentDataPath(), first);
    std::string cache = PathTool::ImageCachePath();
    EXPECT_EQ(cache, moved + "/PhotoCache");
    // Nothing in the test makes this folder, so asking for the path must have created it.
    EXPECT_TRUE(std::filesystem::is_directory(cache));
    // A script may replace the cached folder; the download folder follows.
    PathTool::_persistentDataPath = moved;
    // Replacing the cached field does not touch PlatformDownLoadPath, which is a string of its own
    // and has to be rebuilt.
    PathTool::BuildDownLoadPath();
    EXPECT_EQ(PathTool::PlatformDownLoadPath, moved + "/updata");
}

// In the fixture's build type the compressed files lie in the streaming folder and the asked name
// is appended. In the other build type the answer is the archive file itself, as given by the
// installed activity.
TEST_F(PathLayout, CompressFilePathByBuildType) {
    auto archive = Device().persistentDataPath + "/obb/main.1.com.tovira.lumara.obb";
    android::FakeActivity::Install(Device().streamingAssetsPath, archive);
    EXPECT_EQ(PathTool::GetCompressFilePath(), Device().streamingAssetsPath);
    EXPECT_EQ(PathTool::CombieCompressFilePath("main.1.x.obb"),
              Device().streamingAssetsPath + "/main.1.x.obb");
    // No new InitPathTool call follows: the build type is read from the shared configuration at
    // the time of the call.
    config->buildtype = FrameWork::ApkBuildType::GoolgePlay;
    EXPECT_EQ(PathTool::GetCompressFilePath(), archive);
    // The archive path is already a full file name, so the passed name must not be appended a
    // second time.
    EXPECT_EQ(PathTool::CombieCompressFilePath(config->CompressFileName()), archive);
}

// An absolute second part replaces the first, an empty part adds nothing, and ".." is kept as
// written. The empty second part differs from std::filesystem, whose operator/ would turn "/root"
// and "" into "/root/".
TEST(PathJoin, PlatformJoin) {
    struct Case {
        const char* a;
        const char* b;
        const char* joined;
    };
    const Case cases[] = {
        {"/root", "file", "/root/file"},
        {"/root/", "file", "/root/file"},
        {"/root", "/abs/file", "/abs/file"},
        {"", "file", "file"},
        {"/root", "", "/root"},
        {"/root", "a/../b", "/root/a/../b"},
    };
    for (const auto& k : cases) EXPECT_EQ(PathTool::Combine(k.a, k.b), k.joined) << k.a << " + " << k.b;
}

// Refused are empty and absolute names, names with a "." or ".." part, the backslash form and an
// embedded zero character. Dots inside a longer part are fine: "..a/b.." passes. "a/.." is refused
// although it would resolve to the root itself, so the rule looks at the parts and not at where
// the path ends up.
TEST(PathJoin, CheckedJoinKeepsOutsideNamesBelowTheRoot) {
    struct Case {
        // A std::string and not a char pointer, because one name contains a zero character. The
        // length 3 given for it keeps the "b" that would otherwise be cut off.
        std::string name;
        bool accepted;
    };
    const Case cases[] = {
        {"a.bndl", true},
        {"lua/lua64.bndl", true},
        {"assetconfig/splitPackage.data", true},
        {"..a/b..", true},
        {"", false},
        {"/etc/passwd", false},
        {"..", false},
        {"../x", false},
        {"a/../../x", false},
        {"a/..", false},
        {"./a", false},
        {"a/./b", false},
        {"a\\..\\b", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(PathTool::IsSafeRelativeName(k.name), k.accepted) << k.name;
        if (k.accepted) {
            // A root with or without a trailing slash must give the same single separator.
            EXPECT_EQ(PathTool::CombineChecked("/data/updata", k.name), "/data/updata/" + k.name);
            EXPECT_EQ(PathTool::CombineChecked("/data/updata/", k.name), "/data/updata/" + k.name);
        } else {
            // A refused name throws instead of returning some fallback path, so a caller can't go
            // on with it unnoticed.
            EXPECT_THROW(PathTool::CombineChecked("/data/updata", k.name), FrameWork::UnsafePathError)
                << k.name;
        }
    }
    // Only the name is checked, not the root, which may be relative or empty. An empty root must
    // not add a slash, as "/x" would be an absolute path.
    EXPECT_EQ(PathTool::CombineChecked("rel/root", "x"), "rel/root/x");
    EXPECT_EQ(PathTool::CombineChecked("", "x"), "x");
}

TEST(BundleUrl, VersionPartOnlyWhenGiven) {
    EXPECT_EQ(PathTool::GetDownLoadAssetBundlePath("http://cdn.test/", "", "ui/a.bndl"),
              "http://cdn.test/android/ui/a.bndl");
    EXPECT_EQ(PathTool::GetDownLoadAssetBundlePath("http://cdn.test/", "1.0.9", "ui/a.bndl"),
              "http://cdn.test/android/1.0.9/ui/a.bndl");
    EXPECT_EQ(PathTool::GetDownLoadAssetBundlePath("http://cdn.test", "", "a.bndl"),
              "http://cdn.testandroid/a.bndl");
    // Built in the shared builder, which holds the last result.
    EXPECT_EQ(StringHelper::GetString(), "http://cdn.testandroid/a.bndl");
}

// With the fields cleared, the joins return the bare name rather than one with a leading slash,
// and they work with no host running.
TEST(PathLayoutWithoutHost, PathsAreBuiltFromEmptyFields) {
    testsupport::ResetPaths();
    EXPECT_EQ(PathTool::CombineDownLoadPath("a"), "a");
    EXPECT_EQ(PathTool::TempDownLoadPath(), "tempDownloadPath");
    EXPECT_EQ(PathTool::TempDownLoadPath("1"), "hotDownloadPath/1");
}

}  // namespace
