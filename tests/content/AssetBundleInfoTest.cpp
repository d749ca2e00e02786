/*
 * Exercises the bundle record on four fronts: packed cache flags, two binary forms, path and file
 * checks driven by routing, and the text dump. The binary tests write a record into a ByteWriter,
 * hand its bytes to a BinaryReader and compare what comes back, or damage the bytes and expect an
 * exception. The file tests run on a fixture that supplies a download root, a packaged root, a
 * config switch between size and md5 checking, and a list of reported errors. Routing decides
 * which root a record resolves to and whether a file has to be there.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "ContentFixture.h"
#include "content/AssetBundleInfo.h"
#include "content/ByteWriter.h"
#include "framework/BinaryReader.h"

namespace contenttest {
namespace {

using FrameWork::ApplicationQuality;
using FrameWork::AssetBundleCacheType;
using FrameWork::AssetBundleInfo;
using FrameWork::BinaryReader;
using FrameWork::ByteWriter;
using FrameWork::RountingType;

// Members other than name and routing keep their defaults. Callers that omit the routing get
// Update, so their names resolve under the download root.
AssetBundleInfo Record(const std::string& name, RountingType routing = RountingType::Update) {
    AssetBundleInfo info;
    info.assetBundleName = name;
    info.Rounting = routing;
    return info;
}

// The value packs one four-bit group per quality: Low in bits 0-3, Medium in 4-7, High in 8-11.
// Setting Medium to Inside (4) turns 0x0123 into 0x0143 and leaves the neighbouring digits alone.
// The two-argument CacheType is a bit test, not an equality test: Low holds 3, which contains TEMP
// (2) but not Inside (4). UnKnow has no group, so setting it returns the value unchanged and
// reading it gives NONE.
TEST(AssetBundleInfoFlags, SetCacheTypeTouchesOnlyTheQualitysGroupAndIsNotMasked) {
    AssetBundleInfo info;
    info.acheTypeValue = 0x0123;
    EXPECT_EQ(info.SetCacheType(ApplicationQuality::Medium, AssetBundleCacheType::Inside), 0x0143u);
    EXPECT_EQ(info.acheTypeValue, 0x0143u);
    EXPECT_TRUE(info.CacheType(ApplicationQuality::Medium, AssetBundleCacheType::Inside));
    EXPECT_FALSE(info.CacheType(ApplicationQuality::Low, AssetBundleCacheType::Inside));
    EXPECT_TRUE(info.CacheType(ApplicationQuality::Low, AssetBundleCacheType::TEMP));
    EXPECT_EQ(info.CacheType(ApplicationQuality::High), AssetBundleCacheType::RESIDENT);
    EXPECT_EQ(info.SetCacheType(ApplicationQuality::UnKnow, AssetBundleCacheType::Inside), 0x0143u);
    EXPECT_EQ(info.CacheType(ApplicationQuality::UnKnow), AssetBundleCacheType::NONE);
    EXPECT_FALSE(info.CacheType(ApplicationQuality::UnKnow, AssetBundleCacheType::RESIDENT));

    // The value goes in unmasked, as the record documents: 0x1F for Low
    // reaches into Medium's group.
    AssetBundleInfo wide;
    EXPECT_EQ(wide.SetCacheType(ApplicationQuality::Low, 0x1Fu), 0x1Fu);
    EXPECT_TRUE(wide.CacheType(ApplicationQuality::Medium, AssetBundleCacheType::RESIDENT));
    // The masks keep bits 0-15 only.
    AssetBundleInfo high;
    // High owns only bits 8-11, yet the upper half is lost as well: 0xABCD0000 becomes 0x0200,
    // because the mask applied before the new value goes in has no bits above 15.
    high.acheTypeValue = 0xABCD0000u;
    EXPECT_EQ(high.SetCacheType(ApplicationQuality::High, AssetBundleCacheType::TEMP), 0x0200u);
}

TEST(AssetBundleInfoForm, NewFormRoundTripsAndSkipsFieldsALaterWriterAdded) {
    // The numeric fields get distinct values, such as 7 for PackageVersion and 3 for PackageId, so
    // two fields swapped between writer and reader would show up.
    AssetBundleInfo info;
    info.assetBundleName = "art/ui/uires/openbg.bndl";
    info.size = 1234;
    info.md5key = "0123456789abcdef0123456789abcdef";
    info.Rounting = RountingType::Update;
    info.compressionType = FrameWork::CompressionType::Compression;
    info.acheTypeValue = 0x321;
    info.PackageVersion = 7;
    info.PackageId = 3;
    info.DependsAssetBundles = {"a.bndl", "b/c.bndl"};

    // A record written by a newer writer: two more fields after group 3,
    // the end offset pointing past them, and a marker after the record.
    ByteWriter writer;
    writer.WriteInt32(0x55);  // bytes before the record: offsets are absolute
    size_t start = writer.Position();
    // Leaves a four-byte gap for the end offset, whose value is known only once the whole record
    // has been written.
    writer.Seek(start + 4);
    info.Serialize_V1(writer);
    info.Serialize_V2(writer);
    info.Serialize_V3(writer);
    writer.WriteInt32(99);
    writer.WriteString("a field from the future");
    size_t end = writer.Position();
    writer.Seek(start);
    writer.WriteInt32(static_cast<int32_t>(end));
    // Returns to the end after patching the offset; without this the marker would overwrite the
    // first bytes of the name.
    writer.Seek(end);
    writer.WriteInt32(0x7777);

    BinaryReader reader(writer.Data());
    reader.ReadInt32();
    AssetBundleInfo back;
    // Filled beforehand to prove that reading replaces the list instead of appending to it.
    back.DependsAssetBundles = {"stale"};
    back.DeserializeNew(&reader);
    // The reader has to jump to the stored end offset. Stopping after the last field it knows
    // would leave it in front of the 99, and the marker would not be read next.
    EXPECT_EQ(reader.Position(), end);
    EXPECT_EQ(reader.ReadInt32(), 0x7777);
    EXPECT_EQ(back.assetBundleName, info.assetBundleName);
    EXPECT_EQ(back.size, 1234u);
    EXPECT_EQ(back.md5key, info.md5key);
    EXPECT_EQ(back.Rounting, RountingType::Update);
    EXPECT_EQ(back.compressionType, FrameWork::CompressionType::Compression);
    EXPECT_EQ(back.acheTypeValue, 0x321u);
    EXPECT_EQ(back.PackageVersion, 7);
    EXPECT_EQ(back.PackageId, 3);
    EXPECT_EQ(back.DependsAssetBundles, info.DependsAssetBundles);

    // Our own writer, and a record without dependencies.
    AssetBundleInfo plain = Record("x.bndl");
    ByteWriter own;
    plain.SerializeNew(&own);
    BinaryReader ownReader(own.Data());
    AssetBundleInfo plainBack;
    plainBack.DeserializeNew(&ownReader);
    // Nothing follows the record here, so its end offset must equal the length of the data.
    EXPECT_EQ(ownReader.Remaining(), 0u);
    EXPECT_TRUE(plainBack.DependsAssetBundles.empty());
    // The dependency count is the last int32 of the record: 0.
    EXPECT_EQ(own.Data().substr(own.Data().size() - 4), std::string(4, '\0'));
}

// Each case damages one thing in an otherwise good record; the reader must
// raise instead of reading outside the data or accepting the value.
TEST(AssetBundleInfoForm, NewFormReaderRejectsBadOffsetsCountsAndNames) {
    struct Case {
        const char* name;
        // Built on demand. The lambdas capture record and same by reference, which works because
        // both outlive the table and the loop below.
        std::function<std::string()> bytes;
    };
    // Lays the record out by hand, since SerializeNew offers no way to store a false count or
    // offset. The callback receives the true end and returns the one to store. For "a.bndl"
    // without dependencies the true end is 41: 4 for the offset, 7 for the name with its length
    // byte, 4 for the size, 2 for "m" and 24 for six more integers. The first two cases therefore
    // store 42, one past the data, and 40, inside the dependency count.
    auto record = [](const std::string& name, int32_t depCount, const std::vector<std::string>& deps,
                     std::function<int32_t(int32_t)> endOffset) {
        ByteWriter w;
        w.Seek(4);
        w.WriteString(name);
        w.WriteUInt32(1);
        w.WriteString("m");
        w.WriteInt32(1);
        w.WriteInt32(0);
        w.WriteUInt32(0);
        w.WriteInt32(0);
        w.WriteInt32(0);
        w.WriteInt32(depCount);
        for (const auto& d : deps) w.WriteString(d);
        int32_t end = static_cast<int32_t>(w.Position());
        w.Seek(0);
        w.WriteInt32(endOffset(end));
        return w.Take();
    };
    auto same = [](int32_t end) { return end; };
    // The bad names are well-formed strings, so they must be refused for their content and not for
    // their encoding. The name with a NUL passes its length explicitly; built from the bare
    // literal it would stop at "a", a valid name, and nothing would be raised.
    const Case cases[] = {
        {"end offset past the data",
         [&] { return record("a.bndl", 0, {}, [](int32_t e) { return e + 1; }); }},
        {"end offset inside the record",
         [&] { return record("a.bndl", 0, {}, [](int32_t e) { return e - 1; }); }},
        {"negative end offset", [&] { return record("a.bndl", 0, {}, [](int32_t) { return -4; }); }},
        {"negative dependency count", [&] { return record("a.bndl", -1, {}, same); }},
        {"dependency count beyond the data", [&] { return record("a.bndl", 0x7FFFFFFF, {}, same); }},
        {"string length beyond the data",
         [&] {
             // The name's length byte sits at index 4, right behind the end offset, and was 6
             // before the change.
             std::string bytes = record("a.bndl", 0, {}, same);
             bytes[4] = static_cast<char>(0x7F);  // the name claims 127 bytes
             return bytes;
         }},
        {"five-byte LEB128 beyond 32 bits",
         [&] {
             ByteWriter w;
             w.WriteInt32(100);
             for (int i = 0; i < 4; ++i) w.WriteByte(0xFF);
             w.WriteByte(0x7F);
             return w.Take();
         }},
        {"name with ..", [&] { return record("../escape.bndl", 0, {}, same); }},
        {"absolute name", [&] { return record("/etc/passwd", 0, {}, same); }},
        {"name with a backslash", [&] { return record("a\\b.bndl", 0, {}, same); }},
        {"name with a scheme", [&] { return record("file:x.bndl", 0, {}, same); }},
        {"name with a NUL", [&] { return record(std::string("a\0b", 3), 0, {}, same); }},
        {"empty name", [&] { return record("", 0, {}, same); }},
        {"dependency with ..", [&] { return record("a.bndl", 1, {"x/../../y.bndl"}, same); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The bytes and the reader are made outside the expectation, so an exception while setting
        // up a case fails the test instead of passing for the rejection.
        std::string bytes = c.bytes();
        BinaryReader reader(bytes);
        AssetBundleInfo info;
        EXPECT_ANY_THROW(info.DeserializeNew(&reader));
    }
}

TEST(AssetBundleInfoForm, AbsentWriterOrReaderRaisesTheDocumentedMessages) {
    AssetBundleInfo info;
    // Lambdas have distinct types, so std::function is what lets one loop run both calls. Both
    // forms must raise the same text, and a call that returns normally reaches ADD_FAILURE.
    for (auto call : std::vector<std::function<void()>>{[&] { info.Serialize(nullptr); },
                                                        [&] { info.SerializeNew(nullptr); }}) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "AssetBundle Info Serialize BinaryWriter nil");
        }
    }
    for (auto call : std::vector<std::function<void()>>{[&] { info.Unserialize(nullptr); },
                                                        [&] { info.DeserializeNew(nullptr); }}) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "AssetBundle Info Unserialize BinaryReader nil");
        }
    }
}

TEST(AssetBundleInfoForm, OldFormRoundTripsTheSixFields) {
    AssetBundleInfo info = Record("old/one.bndl", RountingType::Web);
    info.size = 77;
    info.md5key = "abc";
    info.acheTypeValue = 5;
    ByteWriter w;
    info.Serialize(&w);
    BinaryReader r(w.Data());
    AssetBundleInfo back;
    back.Unserialize(&r);
    // The reader must consume exactly what Serialize wrote; bytes left over would mean the two
    // disagree about the layout.
    EXPECT_EQ(r.Remaining(), 0u);
    EXPECT_EQ(back.assetBundleName, "old/one.bndl");
    EXPECT_EQ(back.size, 77u);
    EXPECT_EQ(back.md5key, "abc");
    EXPECT_EQ(back.Rounting, RountingType::Web);
    EXPECT_EQ(back.acheTypeValue, 5u);
}

// A suite of its own, because googletest does not allow TEST and TEST_F to share a suite name.
class AssetBundleInfoFiles : public ContentFixture {};

// Web has no local path and gives an empty string. A routing value outside the named ones, such as
// 9, falls back to the packaged root just like Local.
TEST_F(AssetBundleInfoFiles, PathsFollowTheRouting) {
    EXPECT_EQ(Record("a/b.bndl", RountingType::Web).AssetBundlePath(), "");
    EXPECT_EQ(Record("a/b.bndl", RountingType::Update).AssetBundlePath(), DownloadRoot() + "/a/b.bndl");
    EXPECT_EQ(Record("a/b.bndl", RountingType::Local).AssetBundlePath(), PackagedRoot() + "/a/b.bndl");
    EXPECT_EQ(Record("a/b.bndl", static_cast<RountingType>(9)).AssetBundlePath(),
              PackagedRoot() + "/a/b.bndl");
    // A name a script put in that would leave the folder is refused.
    EXPECT_THROW(Record("../../x.bndl").AssetBundlePath(), FrameWork::UnsafePathError);
}

// The config switch selects a single criterion. In size mode the 12 bytes of "hello bundle" pass
// even with the md5 "wrong"; in md5 mode a matching md5 passes even with size 999. Local passes
// without any file. The Web case passes IsExist although AssetBundlePath is empty for that
// routing, so IsExist cannot be depending on that path there.
TEST_F(AssetBundleInfoFiles, FileChecksBySizeOrByMd5) {
    const std::string bytes = "hello bundle";
    Write(DownloadRoot() + "/ui/one.bndl", bytes);
    const std::string md5 = FrameWork::FileHelper::md5file(DownloadRoot() + "/ui/one.bndl");
    struct Case {
        const char* name;
        RountingType routing;
        uint32_t size;
        std::string md5;
        bool md5Mode;
        std::string file;
        bool expected;
    };
    const Case cases[] = {
        {"local, no file", RountingType::Local, 0, "", false, "missing.bndl", true},
        {"update, no file", RountingType::Update, 12, md5, false, "missing.bndl", false},
        {"update, size matches", RountingType::Update, 12, "wrong", false, "ui/one.bndl", true},
        {"update, size differs", RountingType::Update, 13, md5, false, "ui/one.bndl", false},
        {"md5 mode, md5 matches", RountingType::Update, 999, md5, true, "ui/one.bndl", true},
        {"md5 mode, md5 differs", RountingType::Update, 12, "ffff", true, "ui/one.bndl", false},
        {"md5 mode, upper-case md5", RountingType::Update, 12, "", true, "ui/one.bndl", false},
        {"web, size matches", RountingType::Web, 12, md5, false, "ui/one.bndl", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for every case, so the mode of one row does not carry over into the next.
        config->DownLoadMD5Check = c.md5Mode;
        AssetBundleInfo info = Record(c.file, c.routing);
        info.size = c.size;
        info.md5key =
            std::string(c.name) == "md5 mode, upper-case md5" ? std::string(md5.size(), 'A') : c.md5;
        EXPECT_EQ(info.CheckInPath(DownloadRoot() + "/" + c.file), c.expected);
        EXPECT_EQ(info.IsExist(), c.expected);
    }
    // A missing file or a mismatch is an ordinary false answer and must not be reported as an
    // error.
    EXPECT_EQ(ReportCount(), 0u);
}

// Without a second record, Update is judged by its file alone; with one, the md5 keys must match
// as well. Web fails even against itself, and Local passes with no file. The key "m" is not the
// file's real md5, so the passing cases rely on the fixture starting in size mode.
TEST_F(AssetBundleInfoFiles, VerifyIntegrityByRoutingAndComparison) {
    Write(DownloadRoot() + "/u.bndl", "1234");
    AssetBundleInfo update = Record("u.bndl", RountingType::Update);
    update.size = 4;
    update.md5key = "m";
    AssetBundleInfo same = update;
    AssetBundleInfo other = update;
    other.md5key = "M";  // exact comparison
    AssetBundleInfo web = Record("u.bndl", RountingType::Web);
    AssetBundleInfo local = Record("nowhere.bndl", RountingType::Local);

    EXPECT_TRUE(update.VerifyIntegrity(nullptr));
    EXPECT_TRUE(update.VerifyIntegrity(&same));
    EXPECT_FALSE(update.VerifyIntegrity(&other));
    EXPECT_FALSE(web.VerifyIntegrity(nullptr));
    EXPECT_FALSE(web.VerifyIntegrity(&web));
    EXPECT_TRUE(local.VerifyIntegrity(nullptr));
    // The file still has 4 bytes, so changing the record's size alone must turn the earlier
    // success into a failure.
    update.size = 5;
    EXPECT_FALSE(update.VerifyIntegrity(nullptr));
}

TEST_F(AssetBundleInfoFiles, IsExistReportsAFailedCheckAndAnswersFalse) {
    // A record a script made with a name that would leave the download
    // folder: the join refuses it, IsExist reports and answers false.
    AssetBundleInfo info = Record("../outside.bndl");
    EXPECT_FALSE(info.IsExist());
    // Fatal on purpose: the lines below index the first report, which must exist.
    ASSERT_EQ(ReportCount(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(Reports()[0].rfind("check file exist failed: FrameWork::UnsafePathError: ", 0), 0u)
        << Reports()[0];
    EXPECT_NE(Reports()[0].find(" - ../outside.bndl"), std::string::npos);
    // Local answers true for the very name that fails under Update.
    EXPECT_TRUE(Record("../outside.bndl", RountingType::Local).IsExist());
}

// The division drops the remainder: 1999 bytes give 1.0, not 1.999. Record defaults to Update, yet
// the file is found under the packaged root, so this size does not follow the routing. A missing
// file counts as 0 and does not throw.
TEST_F(AssetBundleInfoFiles, CurrentFileSizeIsThousandsOfBytesOfThePackagedFile) {
    Write(PackagedRoot() + "/big.bndl", std::string(1999, 'x'));
    EXPECT_EQ(Record("big.bndl").CurrentFileSize(), 1.0f);
    EXPECT_EQ(Record("none.bndl").CurrentFileSize(), 0.0f);
}

// Enum members are printed by name, and the untouched compressionType shows its default, Internal.
// Cache flags and dependencies do not appear, and the text ends with a newline that callers get as
// part of the string.
TEST(AssetBundleInfoText, ToStringNamesTheMembers) {
    AssetBundleInfo info = Record("a.bndl", RountingType::Update);
    info.size = 10;
    info.md5key = "m5";
    info.PackageVersion = 2;
    info.PackageId = 4;
    EXPECT_EQ(info.ToString(),
              "name:a.bndl,Size:10 "
              "Kb,Md5:m5,Routing:Update,compressionType:Internal,PackageVersion:2,PackageID:4\n");
}

}  // namespace
}  // namespace contenttest
