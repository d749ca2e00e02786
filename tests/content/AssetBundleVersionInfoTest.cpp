/*
 * Checks how the version info of asset bundles is written to and read from bytes, how its file
 * names are formed, and how records are added, removed, routed and checked on disk. Some tests
 * round-trip through a real file in the download folder, while others assemble the bytes by hand
 * with VersionBytes and change one field at a time. A successful read fills the object, a bad file
 * resets nearly all of it, and empty or missing input leaves it untouched. The tests keep these
 * three outcomes apart. Failed writes are counted through the fixture's reports.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "ContentFixture.h"
#include "VersionBytes.h"
#include "content/AssetBundleVersionInfo.h"

namespace contenttest {
namespace {

using FrameWork::AssetBundleInfo;
using FrameWork::AssetBundleVersionInfo;
using FrameWork::RountingType;

// Routing, package id and dependencies stay at their defaults. A test that needs another routing
// must set it after AddAssetInfo, which overwrites it with Update.
std::shared_ptr<AssetBundleInfo> MakeRecord(const std::string& name, uint32_t size = 10,
                                            const std::string& md5 = "m") {
    auto r = std::make_shared<AssetBundleInfo>();
    r->assetBundleName = name;
    r->size = size;
    r->md5key = md5;
    return r;
}

// Keeps the order of InfoList, so comparing the result checks the order of the records as well as
// their names.
std::vector<std::string> Names(const AssetBundleVersionInfo& info) {
    std::vector<std::string> out;
    for (const auto& r : info.InfoList()) out.push_back(r->assetBundleName);
    return out;
}

class VersionInfoTest : public ContentFixture {
protected:
    // The place where SerializeNew with DownLoadPathOf puts the file of the "/" package, so tests
    // can read back what was written.
    std::string FilePath() const { return DownloadRoot() + "/assetconfig/new_versiondata.bytes"; }
};

// Writes, reads, removes one record, then writes and reads again. The second pass shows that the
// stored count follows the records present, not the filecount field.
TEST_F(VersionInfoTest, RoundTripWithUnsetVersionsAndTheTrueRecordCountAfterARemove) {
    AssetBundleVersionInfo info("/");
    info.PackageVersion = 3;
    info.nTargetPlatform = 2;
    info.apkbuildType = FrameWork::ApkBuildType::GoolgePlay;
    auto withDeps = MakeRecord("ui/main.bndl", 100, "aa");
    // Both dependencies are records of this file, one added before this record and one after it,
    // so reading must cope with a dependency whose record comes later.
    withDeps->DependsAssetBundles = {"ui/common.bndl", "fonts/a.bndl"};
    withDeps->PackageId = 4;
    info.AddAssetInfo(MakeRecord("ui/common.bndl"));
    info.AddAssetInfo(withDeps);
    info.AddAssetInfo(MakeRecord("fonts/a.bndl"));
    EXPECT_EQ(info.filecount, 3);
    EXPECT_EQ(withDeps->Rounting, RountingType::Update);  // AddAssetInfo routes to the download folder
    ASSERT_FALSE(info.m_PackVersion.has_value());

    ASSERT_TRUE(info.SerializeNew(&FrameWork::AssetBundleVersionControl::DownLoadPathOf));
    const std::string bytes = Read(FilePath());
    // The version code 1 as four bytes, lowest first. The explicit length is needed because a
    // plain literal would end at its first zero byte.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x01\0\0\0", 4));
    // Bytes 4 to 7 are left out of the check. Each empty string takes a single zero byte, its
    // length.
    EXPECT_EQ(bytes.substr(8, 2), std::string("\0\0", 2));  // two empty strings for the unset versions

    AssetBundleVersionInfo back("/");
    ASSERT_TRUE(back.DeserializeNew(FilePath(), false));
    ASSERT_TRUE(back.m_PackVersion.has_value());
    // An unset version does not survive the trip as unset: it is written as an empty string and
    // comes back as a value that is empty.
    EXPECT_EQ(*back.m_PackVersion, "");
    ASSERT_TRUE(back.m_PathVersion.has_value());
    EXPECT_EQ(*back.m_PathVersion, "");
    EXPECT_EQ(back.PackageVersion, 3);
    EXPECT_EQ(back.nTargetPlatform, 2);
    EXPECT_EQ(back.apkbuildType, FrameWork::ApkBuildType::GoolgePlay);
    EXPECT_EQ(back.filecount, 3);
    EXPECT_EQ(back.DeserializeVersionCode(), 1);
    EXPECT_TRUE(back.IsMatchedDeserializeVersionCode(1));
    EXPECT_EQ(back.NewVersionFileRelativePath(), "assetconfig/new_versiondata.bytes");
    // The order of the AddAssetInfo calls is preserved; the records are not sorted by name or by
    // dependency.
    EXPECT_EQ(Names(back), (std::vector<std::string>{"ui/common.bndl", "ui/main.bndl", "fonts/a.bndl"}));
    auto main = back.GetAssetInfo("ui/main.bndl");
    ASSERT_TRUE(main);
    EXPECT_EQ(main->DependsAssetBundles, withDeps->DependsAssetBundles);
    EXPECT_EQ(main->PackageId, 4);
    EXPECT_EQ(main->size, 100u);

    back.RemoveAssetInfo("fonts/a.bndl");
    // Removing by name alone leaves filecount at 3 with two records in the list. The
    // three-argument RemoveAssetInfo does lower it, as RecordOperations shows.
    EXPECT_EQ(back.filecount, 3);  // not lowered
    ASSERT_TRUE(back.SerializeNew(&FrameWork::AssetBundleVersionControl::DownLoadPathOf));
    AssetBundleVersionInfo again("/");
    // This overload takes the bytes themselves; the one with a bool takes a path. A single string
    // argument is therefore parsed as content, not opened as a file.
    ASSERT_TRUE(again.DeserializeNew(Read(FilePath())));
    EXPECT_EQ(again.filecount, 2);
    EXPECT_EQ(again.InfoList().size(), 2u);
    EXPECT_EQ(again.SerializeVersionCode(), 1);
}

// Bytes unknown to the reader may follow the header fields, each record's fields and the last
// record. None of them may fail the read or shift what comes after them.
TEST_F(VersionInfoTest, HandAssembledFilesWithFieldsFromALaterWriterRead) {
    VersionBytes file;
    file.code = 7;
    // Eight bytes, 4 + 1 + 3, with the length given because of the zeros inside. Reading still
    // finds the first record after them, which relies on the stored records offset.
    file.headerExtra = std::string("\x05\0\0\0\x03xyz", 8);
    // Four extra bytes end a.bndl's record. b.bndl reads correctly only if the reader moves on
    // from the stored end of the record and not from the last field it knows.
    file.records = {{"a.bndl", 5, "m5", 0, 1, 2, {"b.bndl"}, {}, std::string("\x09\0\0\0", 4)},
                    {"b.bndl", 6, "m6", 2, 0, 0, {}, {}, "tail"}};
    std::string bytes = file.New() + "bytes after the last record";
    AssetBundleVersionInfo info("/");
    ASSERT_TRUE(info.DeserializeNew(bytes));
    // Code 7 is accepted and kept as read. It has no display name, so the proto name is nullopt
    // although the read succeeded.
    EXPECT_EQ(info.DeserializeVersionCode(), 7);
    EXPECT_FALSE(info.IsMatchedDeserializeVersionCode(1));
    EXPECT_TRUE(info.IsMatchedDeserializeVersionCode(7));
    EXPECT_TRUE(info.DeserializedSuccessed());
    EXPECT_EQ(info.GetDeserializeProtoName(), std::nullopt);
    EXPECT_EQ(info.m_PackVersion, std::optional<std::string>("1.0.8"));
    EXPECT_EQ(info.m_PathVersion, std::optional<std::string>("12"));
    EXPECT_EQ(Names(info), (std::vector<std::string>{"a.bndl", "b.bndl"}));
    EXPECT_EQ(info.GetAssetInfo("a.bndl")->DependsAssetBundles, (std::vector<std::string>{"b.bndl"}));
    EXPECT_EQ(info.GetAssetInfo("b.bndl")->Rounting, RountingType::Web);
    EXPECT_EQ(info.GetAssetInfo("b.bndl")->size, 6u);

    // The old layout: no offsets, the name without "new_".
    file.relative = "assetconfig/versiondata.bytes";
    AssetBundleVersionInfo old("/");
    ASSERT_TRUE(old.Deserialize(file.Old()));
    // Reading the old layout yields code 0, which differs from the -1 of a failed read.
    EXPECT_EQ(old.DeserializeVersionCode(), 0);
    EXPECT_EQ(old.GetDeserializeProtoName(), std::optional<std::string>("旧版"));
    EXPECT_EQ(old.VersionFileRelativePath(), "assetconfig/versiondata.bytes");
    // The new name is still available after an old-layout read: it is the old name with "new_" put
    // before the file part, so the next write goes to the new file.
    EXPECT_EQ(old.NewVersionFileRelativePath(), "assetconfig/new_versiondata.bytes");
    EXPECT_EQ(old.InfoList().size(), 2u);

    // A count below 1 reads no record.
    VersionBytes none;
    // filecount keeps the raw -3 from the file while the list stays empty, so code that walks the
    // records should use InfoList and not filecount.
    none.count = -3;
    AssetBundleVersionInfo empty("/");
    ASSERT_TRUE(empty.DeserializeNew(none.New()));
    EXPECT_EQ(empty.filecount, -3);
    EXPECT_TRUE(empty.InfoList().empty());
}

// Every bad file fails as a whole with the failure reset, and the name the
// object would write under stays the one it had before the read.
TEST_F(VersionInfoTest, BadFilesFailAsAWholeAndKeepTheWriteNameFromBefore) {
    // A two-record file that each case spoils in one respect. Its relative name differs from the
    // generated name and from the names set before the read, so it would show up in the checks if
    // a failed read let it through.
    auto base = [] {
        VersionBytes b;
        b.relative = "assetconfig/new_evil.bytes";
        b.records = {{"a.bndl"}, {"b.bndl", 2, "m", 1, 0, 0, {"a.bndl"}}};
        return b;
    };
    struct Case {
        const char* name;
        std::function<std::string()> bytes;
    };
    const Case cases[] = {
        {"duplicate name",
         [&] {
             auto b = base();
             b.records[1].name = "a.bndl";
             return b.New();
         }},
        {"count beyond the records",
         [&] {
             auto b = base();
             // Two records are present and three announced, so the read fails at the third. The
             // two good records must not be kept.
             b.count = 3;
             return b.New();
         }},
        {"count far beyond the data",
         [&] {
             auto b = base();
             // The largest int32. The read has to return false here and not try to set aside room
             // for that many records.
             b.count = 0x7FFFFFFF;
             return b.New();
         }},
        {"short data", [&] { return base().New().substr(0, 11); }},
        {"negative dependency count",
         [&] {
             auto b = base();
             // The dependencies are cleared too, so that no stray names follow the count and the
             // negative value alone is under test.
             b.records[1].depCount = -1;
             b.records[1].deps.clear();
             return b.New();
         }},
        {"LEB128 length beyond the data",
         [&] {
             std::string bytes = base().New();
             // In LEB128 a set top bit means another byte follows. 0xFF gives 127 and goes on,
             // 0x7F adds 127 * 128 and ends, so the length is 16383, far more than the file holds.
             bytes[8] = static_cast<char>(0xFF);  // the core version's length runs on
             bytes[9] = static_cast<char>(0x7F);
             return bytes;
         }},
        {"records offset past the data",
         [&] {
             auto b = base();
             // The adjust values shift a stored position away from its right value: here past the
             // end of the data, with -5 back into the header, and with -100000 below zero.
             b.recordsAdjust = 100000;
             return b.New();
         }},
        {"records offset inside the header",
         [&] {
             auto b = base();
             b.recordsAdjust = -5;
             return b.New();
         }},
        {"negative records offset",
         [&] {
             auto b = base();
             b.recordsAdjust = -100000;
             return b.New();
         }},
        {"record end past the data",
         [&] {
             auto b = base();
             b.records[1].endAdjust = 50;
             return b.New();
         }},
        {"record end inside the record",
         [&] {
             auto b = base();
             // The stored end lies two bytes before the record's real end, so the fields run over
             // it. Extra room after the fields is fine, but too little is an error.
             b.records[0].endAdjust = -2;
             return b.New();
         }},
        {"relative name with ..",
         [&] {
             auto b = base();
             // Names read from a file become paths under the content folders, so parent steps,
             // absolute paths and backslashes fail the read. The rule covers the relative name,
             // record names and dependencies alike.
             b.relative = "../../new_x.bytes";
             return b.New();
         }},
        {"absolute relative name",
         [&] {
             auto b = base();
             b.relative = "/tmp/new_x.bytes";
             return b.New();
         }},
        {"record name with a backslash",
         [&] {
             auto b = base();
             b.records[0].name = "a\\b.bndl";
             return b.New();
         }},
        {"dependency absolute",
         [&] {
             auto b = base();
             b.records[1].deps = {"/x"};
             return b.New();
         }},
        {"old layout: duplicate",
         [&] {
             auto b = base();
             b.records[1].name = "a.bndl";
             // The "old" prefix is a mark for the loop below, which strips it and calls
             // Deserialize. New-layout bytes begin with the version code, so they cannot be
             // mistaken for it.
             return "old" + b.Old();
         }},
        {"old layout: cut", [&] { return "old" + base().Old().substr(0, 30); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AssetBundleVersionInfo info("/");
        VersionBytes good;
        good.records = {{"kept.bndl"}};
        // The object first reads a good file, so the empty list and zeroed fields checked below
        // prove a reset and not just the state of a fresh object.
        ASSERT_TRUE(info.DeserializeNew(good.New()));
        // Both names are set by hand to tell their fates apart: after the failure the new name is
        // kept, while the old-layout name goes back to the generated one.
        info.NewVersionFileRelativePath("assetconfig/new_before.bytes");
        info.VersionFileRelativePath("assetconfig/before.bytes");
        std::string bytes = c.bytes();
        // rfind with position 0 tests only the start of the string. The view points into bytes,
        // which lives until the end of this pass.
        bool ok = bytes.rfind("old", 0) == 0 ? info.Deserialize(std::string_view(bytes).substr(3))
                                             : info.DeserializeNew(bytes);
        EXPECT_FALSE(ok);
        EXPECT_EQ(info.DeserializeVersionCode(), -1);
        EXPECT_FALSE(info.DeserializedSuccessed());
        EXPECT_TRUE(info.LastReadFailed());
        EXPECT_TRUE(info.InfoList().empty());
        EXPECT_FALSE(info.m_PackVersion.has_value());
        EXPECT_FALSE(info.m_PathVersion.has_value());
        EXPECT_EQ(info.PackageVersion, 0);
        EXPECT_EQ(info.filecount, 0);
        EXPECT_EQ(info.nTargetPlatform, 0);
        EXPECT_EQ(info.apkbuildType, FrameWork::ApkBuildType::Normal);
        EXPECT_EQ(info.VersionFileRelativePath(), "assetconfig/versiondata.bytes");  // generated again
        EXPECT_EQ(info.NewVersionFileRelativePath(), "assetconfig/new_before.bytes");
    }
}

// Having nothing to read does not count as a failed read. The object keeps its records and code,
// and LastReadFailed stays false.
TEST_F(VersionInfoTest, NoneOrEmptyInputLeavesAReadObjectExactlyAsItWas) {
    VersionBytes file;
    file.records = {{"a.bndl"}};
    AssetBundleVersionInfo info("/");
    ASSERT_TRUE(info.DeserializeNew(file.New()));
    // The text covers the versions and the records but not the read code, the failure flag or the
    // file name, so those are checked on their own below.
    const std::string before = info.ToString();
    EXPECT_FALSE(info.DeserializeNew(std::string_view{}));
    EXPECT_FALSE(info.Deserialize(""));
    EXPECT_FALSE(info.DeserializeNew(DownloadRoot() + "/missing.bytes", false));
    EXPECT_EQ(info.ToString(), before);
    EXPECT_EQ(info.DeserializeVersionCode(), 1);
    EXPECT_FALSE(info.LastReadFailed());
    EXPECT_EQ(info.NewVersionFileRelativePath(), "assetconfig/new_versiondata.bytes");
}

TEST_F(VersionInfoTest, FileNamesAndTheirErrors) {
    struct Case {
        std::string path, expected;
    };
    // The "new_" test is exact in case: "new_name" is left alone, so converting twice is harmless,
    // while "New_name" gets the prefix.
    const Case converted[] = {
        {"dir/name.ext", "dir/new_name.ext"},     {"name.ext", "new_name.ext"},
        {"dir/new_name.ext", "dir/new_name.ext"}, {"dir/New_name.ext", "dir/new_New_name.ext"},
        {"a/b.x/b.x", "a/new_b.x/new_b.x"},  // every occurrence of the file name
    };
    for (const auto& c : converted)
        EXPECT_EQ(AssetBundleVersionInfo::ConvertPath(c.path), c.expected) << c.path;
    // An empty path or one ending in '/' has no file part to put the prefix on, so it raises.
    EXPECT_THROW(AssetBundleVersionInfo::ConvertPath(""), std::invalid_argument);
    EXPECT_THROW(AssetBundleVersionInfo::ConvertPath("dir/"), std::invalid_argument);

    // A package path other than the root goes in before the extension with each '/' turned into
    // '_': "/dlc/a" becomes "_dlc_a". The root and an empty path add nothing.
    const Case generated[] = {
        {"/", "assetconfig/versiondata.bytes"},
        {"", "assetconfig/versiondata.bytes"},
        {"/dlc1", "assetconfig/versiondata_dlc1.bytes"},
        {"/dlc/a", "assetconfig/versiondata_dlc_a.bytes"},
    };
    for (const auto& c : generated)
        EXPECT_EQ(AssetBundleVersionInfo::GenerateVersionDataFileName(c.path), c.expected) << c.path;
    AssetBundleVersionInfo dlc("/dlc1");
    EXPECT_EQ(dlc.VersionFileRelativePath(), "assetconfig/versiondata_dlc1.bytes");
    EXPECT_EQ(dlc.NewVersionFileRelativePath(), "assetconfig/new_versiondata_dlc1.bytes");

    config->VersionDataFileName.clear();  // the record's default
    EXPECT_THROW(AssetBundleVersionInfo::GenerateVersionDataFileName("/"), std::invalid_argument);
    // Construction succeeds without a configured name; the exception comes only when the name is
    // asked for.
    AssetBundleVersionInfo unnamed("/");
    EXPECT_THROW(unnamed.NewVersionFileRelativePath(), std::invalid_argument);
    // Writing under no name fails and says so instead of raising.
    EXPECT_FALSE(unnamed.SerializeNew(&FrameWork::AssetBundleVersionControl::DownLoadPathOf));
    // Only the failed write is reported. The calls that raised above leave no report, as the
    // caller already has the exception.
    EXPECT_EQ(ReportCount(), 1u);

    EXPECT_EQ(AssetBundleVersionInfo::GetSerializeProtoDisplayName(0), std::optional<std::string>("旧版"));
    EXPECT_EQ(AssetBundleVersionInfo::GetSerializeProtoDisplayName(1), std::optional<std::string>("新版"));
    EXPECT_EQ(AssetBundleVersionInfo::GetSerializeProtoDisplayName(2), std::nullopt);
    EXPECT_EQ(AssetBundleVersionInfo::GetSerializeProtoDisplayName(-1), std::nullopt);
    // The write format is fixed, so it has a name even on an object that was never written,
    // whereas the read format is unknown until something has been read.
    EXPECT_EQ(unnamed.GetSerializeProtoName(), std::optional<std::string>("新版"));
    EXPECT_EQ(unnamed.GetDeserializeProtoName(), std::nullopt);
}

TEST_F(VersionInfoTest, RecordOperations) {
    AssetBundleVersionInfo info("/");
    EXPECT_EQ(info.TotalFileSize(), 0u);
    info.AddAssetInfo(MakeRecord("a.bndl", 3'000'000'000u, "Ab"));
    info.AddAssetInfo(MakeRecord("b.bndl", 3'000'000'000u, "cd"));
    // Each size fits in 32 bits but the sum does not: in 32 bits it would come out as
    // 1,705,032,704, so the total has to be added up in 64 bits.
    EXPECT_EQ(info.TotalFileSize(), 6'000'000'000ull);  // no wrap at 2^32
    // Null even though two records are present, so callers cannot use this method to walk the
    // list.
    EXPECT_EQ(info.GetABInfoWithIndex(0), nullptr);

    // Name, md5 and size must all match, and the md5 is compared with its case.
    EXPECT_TRUE(info.ChcekAssetInfo("a.bndl", "Ab", 3'000'000'000u));
    EXPECT_FALSE(info.ChcekAssetInfo("a.bndl", "ab", 3'000'000'000u));
    EXPECT_FALSE(info.ChcekAssetInfo("a.bndl", "Ab", 1));
    EXPECT_FALSE(info.ChcekAssetInfo("z.bndl", "Ab", 3'000'000'000u));

    info.RemoveAssetInfo("a.bndl", "ab", 3'000'000'000u);  // md5 differs in case: kept
    EXPECT_EQ(info.filecount, 2);
    info.RemoveAssetInfo("a.bndl", "Ab", 3'000'000'000u);
    EXPECT_EQ(info.filecount, 1);
    EXPECT_EQ(info.GetAssetInfo("a.bndl"), nullptr);

    // A replaced record takes the new object; routing of all records.
    auto replacement = MakeRecord("b.bndl", 1);
    info.AddAssetInfo(replacement);
    EXPECT_EQ(info.GetAssetInfo("b.bndl"), replacement);
    EXPECT_EQ(info.filecount, 1);
    // The list shares its records with the caller, so the change shows through the pointer held
    // here.
    info.SetAssetBundleInfoRouting(RountingType::Web);
    EXPECT_EQ(replacement->Rounting, RountingType::Web);
    info.RemoveAllAssetInfo();
    EXPECT_TRUE(info.InfoList().empty());
    // As with removal by name, filecount keeps its last value after the list is emptied.
    EXPECT_EQ(info.filecount, 1);

    info.m_PackVersion = "1.0.8";
    info.AddAssetInfo(MakeRecord("c.bndl", 5, "m"));
    // Pins the exact text: an unset PathVersion prints as nothing, the size is printed as stored
    // with "Kb" after it, and the routing is the Update that AddAssetInfo set.
    EXPECT_EQ(
        info.ToString(),
        "内核版本version:1.0.8,资源版本PathVersion:,分包ID,PackageVersion:0,AssetBundle Size:1\n"
        "name:c.bndl,Size:5 Kb,Md5:m,Routing:Update,compressionType:Internal,PackageVersion:0,PackageID:0\n");
}

TEST_F(VersionInfoTest, CheckResourceCorrectStopsAtTheFirstMissingDownload) {
    AssetBundleVersionInfo info("/");
    auto local = MakeRecord("packaged.bndl");
    info.AddAssetInfo(local);
    // Set after the add, which would otherwise turn it back to Update. No file is written for this
    // record, so the check passes only because Local records need none in the download folder.
    local->Rounting = RountingType::Local;
    Write(DownloadRoot() + "/there.bndl", "12345");
    info.AddAssetInfo(MakeRecord("there.bndl", 5));
    EXPECT_TRUE(info.CheckResourceCorrect());
    info.AddAssetInfo(MakeRecord("missing.bndl", 5));
    EXPECT_FALSE(info.CheckResourceCorrect());
}

TEST_F(VersionInfoTest, AFailedWriteIsReportedAndLeavesTheOldFileWhole) {
    AssetBundleVersionInfo info("/");
    info.AddAssetInfo(MakeRecord("a.bndl"));
    ASSERT_TRUE(info.SerializeNew(&FrameWork::AssetBundleVersionControl::DownLoadPathOf));
    const std::string old = Read(FilePath());
    // Makes the new content differ from the file on disk, so the comparison below would notice an
    // overwrite.
    info.AddAssetInfo(MakeRecord("b.bndl"));
    // Throws at the last step before the finished data takes the old file's place. The hook is
    // static and outlives this object, so it has to be cleared before the next write.
    FrameWork::ContentFile::BeforeRename = [](const std::string&) {
        throw std::runtime_error("disk pulled");
    };
    EXPECT_FALSE(info.SerializeVersionNew(FilePath()));
    EXPECT_EQ(Read(FilePath()), old);
    ASSERT_EQ(ReportCount(), 1u);
    EXPECT_NE(Reports()[0].find("disk pulled"), std::string::npos);
    FrameWork::ContentFile::BeforeRename = nullptr;

    // SerializeNew(path, convert) makes the folder and converts the name.
    ASSERT_TRUE(info.SerializeNew(DownloadRoot() + "/deep/er/versiondata.bytes", true));
    // The name was given without the prefix and converted while writing. The read below passes the
    // same plain name with true and reaches the same file.
    EXPECT_TRUE(fs::exists(DownloadRoot() + "/deep/er/new_versiondata.bytes"));
    AssetBundleVersionInfo back("/");
    EXPECT_TRUE(back.DeserializeNew(DownloadRoot() + "/deep/er/versiondata.bytes", true));
    EXPECT_EQ(back.InfoList().size(), 2u);
    // A folder that cannot be made raises.
    Write(DownloadRoot() + "/file", "x");
    EXPECT_THROW(info.SerializeNew(DownloadRoot() + "/file/sub/v.bytes", false), std::runtime_error);
}

}  // namespace
}  // namespace contenttest
