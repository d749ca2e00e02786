/*
 * Checks FileHelper against real files in a device layout that the fixture sets up: digests,
 * sizes, packaged reads, persistent reads and writes, moves, copies, deletions and text files.
 * Tests prepare files with WriteFile, call one helper and then read the disk back, so a result is
 * judged by the bytes left behind as well as by the return value. Packaged reads go through a
 * FakeActivity that records its calls. FileHelper::buildType and FileHelper::WriteBeforeRename are
 * static and shared, so a test that depends on one sets it before the call.
 */
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "LogCapture.h"
#include "support/FrameworkFixture.h"
#include "framework/FileHelper.h"
#include "support/BundleBuilder.h"

namespace fs = std::filesystem;
using FrameWork::FileHelper;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Hashes the whole buffer in one call, as an independent figure to hold against md5file, which
// reads a file. EVP_Digest stores the real digest length in n; the buffer is sized for the largest
// digest, so the loop must stop at n.
std::string OneShotMd5(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &n, EVP_md5(), nullptr);
    std::string hex;
    for (unsigned i = 0; i < n; ++i) hex += fmt::format("{:02x}", digest[i]);
    return hex;
}

class Files : public testsupport::NamedLayoutFixture {
protected:
    // Gives each test its own folder below the persistent path. An existing folder is fine, as
    // create_directories does not treat it as an error.
    std::string Dir(const std::string& name) {
        std::string d = Device().persistentDataPath + "/" + name;
        fs::create_directories(d);
        return d;
    }
};

TEST_F(Files, Md5OfMissingEmptyKnownAndLargeFiles) {
    std::string dir = Dir("md5");
    WriteFile(dir + "/empty", "");
    WriteFile(dir + "/abc", "abc");
    std::string large(3 * 1024 * 1024 + 17, '\0');  // crosses the read chunks
    // i * 7 alone repeats every 256 bytes, which would make all 4096-byte blocks alike. Adding i /
    // 4096 makes neighbouring blocks differ, so a block read twice or out of place shows in the
    // digest.
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + i / 4096);
    WriteFile(dir + "/large", large);
    struct Case {
        std::string file;
        std::string md5;
    };
    // A missing file and a folder give an empty text, while an empty file gives the digest of zero
    // bytes. Callers can thus tell "no file" from "nothing in it".
    const Case cases[] = {
        {dir + "/missing", ""},
        {dir, ""},  // a folder is no file
        {dir + "/empty", "d41d8cd98f00b204e9800998ecf8427e"},
        {dir + "/abc", "900150983cd24fb0d6963f7d28e17f72"},
        {dir + "/large", OneShotMd5(large)},
    };
    for (const auto& k : cases) EXPECT_EQ(FileHelper::md5file(k.file), k.md5) << k.file;
}

TEST_F(Files, Md5ReadFailureRaises) {
    // Offset 0 of a process's memory file is never mapped: opening works,
    // reading fails, whoever runs the test.
    ASSERT_TRUE(FileHelper::FileExists("/proc/self/mem"));
    try {
        FileHelper::md5file("/proc/self/mem");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // rfind with position 0 matches at the start only, so this is a test for the prefix. The
        // next check asks for some error text after it.
        EXPECT_EQ(std::string(e.what()).rfind("md5file() fail, error:", 0), 0u) << e.what();
        EXPECT_GT(std::string(e.what()).size(), std::string("md5file() fail, error:").size());
    }
}

TEST_F(Files, ExistenceAndSize) {
    std::string dir = Dir("size");
    WriteFile(dir + "/f", "12345");
    EXPECT_TRUE(FileHelper::FileExists(dir + "/f"));
    EXPECT_FALSE(FileHelper::FileExists(dir + "/g"));
    EXPECT_FALSE(FileHelper::FileExists(dir));
    EXPECT_EQ(FileHelper::fileSize(dir + "/f"), 5);
    // A missing file has size 0, the same as an empty one; FileExists is what tells them apart.
    EXPECT_EQ(FileHelper::fileSize(dir + "/g"), 0);
}

TEST_F(Files, PackagedReadsByBuildType) {
    const auto& d = Device();
    WriteFile(d.streamingAssetsPath + "/updata/a.bndl", "packaged bundle");
    WriteFile(d.streamingAssetsPath + "/text.txt", "packaged text");
    WriteFile(d.persistentDataPath + "/outside.txt", "not in the package");
    // The archive repeats the names of the packaged files with other contents, so the text that
    // comes back shows which source was read.
    std::string archive = d.persistentDataPath + "/main.1.obb";
    testsupport::BundleBuilder()
        .Add("updata/a.bndl", "archived bundle")
        .Add("text.txt", "archived text")
        .Write(archive);
    auto activity = android::FakeActivity::Install(d.streamingAssetsPath, archive);

    struct Case {
        FrameWork::ApkBuildType type;
        const char* name;
        std::optional<std::string> expected;
    };
    // Normal reads from the packaged folder and GoolgePlay from the archive. A missing name gives
    // nullopt in both, and so does a name that uses ".." to leave the package.
    const Case cases[] = {
        {FrameWork::ApkBuildType::Normal, "text.txt", "packaged text"},
        {FrameWork::ApkBuildType::Normal, "missing.txt", std::nullopt},
        {FrameWork::ApkBuildType::Normal, "../persistent/outside.txt", std::nullopt},
        {FrameWork::ApkBuildType::GoolgePlay, "text.txt", "archived text"},
        {FrameWork::ApkBuildType::GoolgePlay, "missing.txt", std::nullopt},
    };
    for (const auto& k : cases) {
        FileHelper::buildType = k.type;
        EXPECT_EQ(FileHelper::ReadStreamAssetFile(k.name), k.expected) << k.name;
    }
    FileHelper::buildType = FrameWork::ApkBuildType::Normal;
    EXPECT_EQ(FileHelper::ReadStreamAssetUpdateFile("a.bndl"), "packaged bundle");
    EXPECT_EQ(FileHelper::ReadStreamAssetFileString("text.txt"), "packaged text");
    // The string form has no way to answer "missing", so it throws where ReadStreamAssetFile gives
    // nullopt.
    EXPECT_THROW(FileHelper::ReadStreamAssetFileString("missing.txt"), std::runtime_error);
    FileHelper::buildType = FrameWork::ApkBuildType::GoolgePlay;
    EXPECT_EQ(FileHelper::ReadStreamAssetUpdateFile("a.bndl"), "archived bundle");

    // What the activity was asked, in order.
    auto calls = activity->Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].method, "ReadFile");
    EXPECT_EQ(std::get<std::string>(calls[0].args[0]), "text.txt");
    // Three archive reads: the two GoolgePlay cases of the table and the update file read last.
    // The update read asks for "updata/a.bndl", which shows that the helper puts the folder in
    // front of the name.
    EXPECT_EQ(activity->CallCount("ReadFileFromZip"), 3u);
    EXPECT_EQ(std::get<std::string>(calls.back().args[0]), "updata/a.bndl");
}

// With no activity to ask, the read throws. It must not give nullopt, which would look like a file
// that is merely missing.
TEST_F(Files, PackagedReadWithoutActivityRaises) {
    android::JavaBridge::Clear();
    EXPECT_THROW(FileHelper::ReadStreamAssetFile("text.txt"), std::runtime_error);
}

TEST_F(Files, FreeDiskSpaceInKiB) {
    auto activity = android::FakeActivity::Install(Device().streamingAssetsPath, "");
    struct Case {
        int64_t bytes;
        int32_t kib;
    };
    // Bytes are divided by 1024 and rounded toward zero: 2047 gives 1 and -2047 gives -1, where a
    // right shift would give -2. A figure too large for 32 bits stops at INT32_MAX instead of
    // wrapping.
    const Case cases[] = {{2047, 1}, {1023, 0}, {0, 0}, {5 * 1024, 5}, {-2047, -1}, {INT64_MAX, INT32_MAX}};
    for (const auto& k : cases) {
        activity->SetFreeDiskSpace(k.bytes);
        EXPECT_EQ(FileHelper::GetFreeDiskSpace(), k.kib) << k.bytes;
    }
    activity->SetFreeDiskSpace(std::nullopt);  // the real figure of the file system
    EXPECT_GT(FileHelper::GetFreeDiskSpace(), 0);
}

TEST_F(Files, ShortContentOverLongLeavesExactlyTheShortContent) {
    fs::create_directories(FrameWork::PathTool::DownLoadPath());
    std::string target = FrameWork::PathTool::CombineDownLoadPath("version.data");
    // The old content is far longer than the new, so a write over it without cutting the file
    // would leave a tail of 'L' after the five new bytes.
    WriteFile(target, std::string(4096, 'L'));
    FileHelper::WritePersistentAssetFile("short", "version.data");
    EXPECT_EQ(ReadFile(target), "short");
    EXPECT_EQ(FileHelper::ReadPersistentAssetFile("version.data"), "short");
    // Empty content is a real write: it empties the file and does not leave "short" in place.
    FileHelper::WritePersistentAssetFile("", "version.data");
    EXPECT_EQ(ReadFile(target), "");
}

TEST_F(Files, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
    testsupport::LogCapture log;
    fs::create_directories(FrameWork::PathTool::DownLoadPath());
    std::string target = FrameWork::PathTool::CombineDownLoadPath("version.data");
    WriteFile(target, "good old content");
    // The hook throws in the middle of the write, standing for an interruption before the new
    // content replaces the target. It is static, so it must be cleared again or later writes would
    // fail too.
    FileHelper::WriteBeforeRename = [] { throw std::runtime_error("interrupted"); };
    EXPECT_NO_THROW(FileHelper::WritePersistentAssetFile("new", "version.data"));
    FileHelper::WriteBeforeRename = nullptr;
    EXPECT_EQ(ReadFile(target), "good old content");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(FrameWork::PathTool::DownLoadPath()))
        ++entries;
    // The target is the single entry allowed in the folder; a temporary file left by the failed
    // write would make it 2.
    EXPECT_EQ(entries, 1u);
    EXPECT_TRUE(log.Contains("interrupted"));

    // A missing folder is a logged failure too, never an exception.
    EXPECT_NO_THROW(FileHelper::WritePersistentAssetFile("x", "no/such/folder/file"));
    EXPECT_FALSE(fs::exists(FrameWork::PathTool::CombineDownLoadPath("no/such/folder/file")));
}

TEST_F(Files, PersistentReadsGiveNullOnFailure) {
    std::string dir = Dir("reads");
    // The explicit length 3 keeps the zero byte and the 'b'. Built from the literal alone, the
    // string would end after 'a', and a read that stops at a zero byte would go unnoticed.
    WriteFile(dir + "/f", std::string("a\0b", 3));
    EXPECT_EQ(FileHelper::ReadPersistentFileBytes(dir + "/f"), std::string("a\0b", 3));
    EXPECT_EQ(FileHelper::ReadPersistentFileBytes(dir + "/missing"), std::nullopt);
    EXPECT_EQ(FileHelper::ReadPersistentFileBytes(dir), std::nullopt);
    EXPECT_EQ(FileHelper::ReadPersistentAssetFile("nothing"), std::nullopt);
}

TEST_F(Files, MoveFileCases) {
    std::string dir = Dir("move");
    // source and target say which files exist before the move; the two After fields give the
    // content expected afterwards, with null for a file that must not exist.
    struct Case {
        const char* name;
        bool source, target, force;
        bool result;
        const char* sourceAfter;  // null: gone
        const char* targetAfter;
    };
    const Case cases[] = {
        {"plain", true, false, false, true, nullptr, "S"},
        {"onto existing", true, true, false, false, "S", "T"},
        {"forced onto existing", true, true, true, true, nullptr, "S"},
        // A forced move whose source is missing must not destroy the target.
        {"forced, missing source", false, true, true, false, nullptr, "T"},
        {"missing source", false, false, false, false, nullptr, nullptr},
    };
    for (const auto& k : cases) {
        std::string src = dir + "/" + k.name + "/src.bin";
        // In the cases without a target, "deep/er" does not exist yet, so a move that succeeds has
        // to create the folders on the way.
        std::string dst = dir + "/" + k.name + "/deep/er/dst.bin";
        if (k.source) WriteFile(src, "S");
        if (k.target) WriteFile(dst, "T");
        EXPECT_EQ(FileHelper::MoveFile(src, dst, k.force), k.result) << k.name;
        if (k.sourceAfter)
            EXPECT_EQ(ReadFile(src), k.sourceAfter) << k.name;
        else
            EXPECT_FALSE(fs::exists(src)) << k.name;
        if (k.targetAfter)
            EXPECT_EQ(ReadFile(dst), k.targetAfter) << k.name;
        else
            EXPECT_FALSE(fs::exists(dst)) << k.name;
    }
    // A forced move of a file onto itself keeps it.
    WriteFile(dir + "/self", "me");
    // Source and target are the same file here. Removing the target first to make room would
    // destroy the content being moved.
    EXPECT_TRUE(FileHelper::MoveFile(dir + "/self", dir + "/self", true));
    EXPECT_EQ(ReadFile(dir + "/self"), "me");
}

TEST_F(Files, FolderMoveKeepsRelativePlaces) {
    std::string root = Dir("tree");
    // The source folder's own name recurs inside the tree, and the source is
    // also given spelled another way.
    std::string src = root + "/data";
    WriteFile(src + "/a.bndl", "a");
    // Places must come from the path relative to the source folder. Replacing the text "data" in
    // the full path would also hit the inner folders and "data.bndl", and send these files
    // elsewhere.
    WriteFile(src + "/data/data/b.bndl", "b");
    WriteFile(src + "/ui/data.bndl", "c");
    std::string dst = root + "/out";
    WriteFile(dst + "/a.bndl", "existing");

    // The result is true although a.bndl was held back by the existing target: an unforced move
    // skips such a file and carries on with the rest.
    ASSERT_TRUE(FileHelper::MoveFolderFiles(root + "/./data/", dst, false));
    EXPECT_EQ(ReadFile(dst + "/a.bndl"), "existing");  // not forced: both stay
    EXPECT_EQ(ReadFile(src + "/a.bndl"), "a");
    EXPECT_EQ(ReadFile(dst + "/data/data/b.bndl"), "b");
    EXPECT_EQ(ReadFile(dst + "/ui/data.bndl"), "c");
    EXPECT_FALSE(fs::exists(src + "/data/data/b.bndl"));

    // The second pass finds a.bndl still in the source and, being forced, replaces "existing" with
    // "a".
    ASSERT_TRUE(FileHelper::MoveFolderFiles(src, dst, true));
    EXPECT_EQ(ReadFile(dst + "/a.bndl"), "a");
    EXPECT_FALSE(fs::exists(src + "/a.bndl"));

    EXPECT_FALSE(FileHelper::MoveFolderFiles(root + "/missing", dst, true));
}

TEST_F(Files, FolderCopyKeepsTheSource) {
    std::string root = Dir("copy");
    WriteFile(root + "/src/x/1.txt", "one");
    WriteFile(root + "/src/2.txt", "two");
    WriteFile(root + "/dst/2.txt", "old");
    // As with the move, an existing target is kept without force and the call still succeeds; the
    // forced call below replaces "old" with "two".
    ASSERT_TRUE(FileHelper::CopyFolderFiles(root + "/src", root + "/dst", false));
    EXPECT_EQ(ReadFile(root + "/dst/x/1.txt"), "one");
    EXPECT_EQ(ReadFile(root + "/dst/2.txt"), "old");
    ASSERT_TRUE(FileHelper::CopyFolderFiles(root + "/src", root + "/dst", true));
    EXPECT_EQ(ReadFile(root + "/dst/2.txt"), "two");
    EXPECT_EQ(ReadFile(root + "/src/2.txt"), "two");
    // Into a new folder, created on the way.
    ASSERT_TRUE(FileHelper::CopyFolderFiles(root + "/src", root + "/fresh/deep", false));
    EXPECT_EQ(ReadFile(root + "/fresh/deep/x/1.txt"), "one");
}

TEST_F(Files, DeletionsSwallowTheirFailures) {
    testsupport::LogCapture log;
    std::string root = Dir("delete");
    WriteFile(root + "/full/f", "x");
    FileHelper::DeleteDirectory(root + "/full", false);  // not empty, not recursive
    EXPECT_TRUE(fs::exists(root + "/full/f"));
    EXPECT_TRUE(log.Contains("Delete directory failed："));
    FileHelper::DeleteDirectory(root + "/full", true);
    EXPECT_FALSE(fs::exists(root + "/full"));
    // Deleting a folder that was never there must pass without an exception, which would fail the
    // test here.
    FileHelper::DeleteDirectory(root + "/never", true);

    WriteFile(root + "/tree/a/b/c.txt", "c");
    WriteFile(root + "/tree/top.txt", "t");
    // A file without write permission must not stop the removal of the tree around it.
    fs::permissions(root + "/tree/top.txt", fs::perms::owner_read);
    FileHelper::DeleteDir(root + "/tree");
    EXPECT_FALSE(fs::exists(root + "/tree"));
    EXPECT_TRUE(log.Contains(root + "/tree/a/b/c.txt"));

    WriteFile(root + "/file", "f");
    FileHelper::DeleteFile(root + "/file");
    // The second call finds no file and must return quietly.
    FileHelper::DeleteFile(root + "/file");
    EXPECT_FALSE(fs::exists(root + "/file"));
}

TEST_F(Files, TextFilesFoldersAndNames) {
    std::string root = Dir("text") + "/";
    EXPECT_EQ(FileHelper::CreateFolder(root, "made"), root + "made");
    EXPECT_TRUE(fs::is_directory(root + "made"));
    FileHelper::CreateFile(root, "log.txt", "one");
    // CreateFile appends to an existing file and ends each text with a line break, so two calls
    // give "one\ntwo\n".
    FileHelper::CreateFile(root, "log.txt", "two");
    EXPECT_EQ(ReadFile(root + "log.txt"), "one\ntwo\n");

    // "\r\n" counts as one break, and a lone "\r" or "\n" as one each. The doubled "\n" gives the
    // empty fourth line, and the last line counts without a break after it: five lines in all.
    WriteFile(root + "mixed.txt", "a\r\nb\rc\n\nd");
    auto lines = FileHelper::LoadFile(root, "mixed.txt");
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, (std::vector<std::string>{"a", "b", "c", "", "d"}));
    testsupport::LogCapture log;
    EXPECT_EQ(FileHelper::LoadFile(root, "none.txt"), std::nullopt);
    EXPECT_TRUE(log.Contains("none.txt"));

    struct Case {
        const char* path;
        const char* expected;
    };
    // Just the last extension is cut, so "a/b.c.d" keeps "b.c". Folder and name are joined with
    // "/" even when the folder is empty or is the root, hence "/file" and "//top".
    for (const auto& k : {Case{"a/b/c.bndl", "a/b/c"}, Case{"a/b.c.d", "a/b.c"}, Case{"a/noext", "a/noext"},
                          Case{"file.txt", "/file"}, Case{"/top.txt", "//top"}})
        EXPECT_EQ(FileHelper::GetDirctoryAndFileNameWithOutExtension(k.path), k.expected) << k.path;
}

}  // namespace
