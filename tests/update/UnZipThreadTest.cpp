/*
 * Checks zip extraction by building small archives, unpacking them through a component and
 * comparing the files on disk with what the component reported. The fixture hooks the callbacks to
 * one shared record, starts a run and pumps frames until that record shows an end. Reports arrive
 * while frames are pumped, so a test has to pump before it reads a result. The record adds up over
 * runs, so a test that extracts again either clears it or waits for a higher total. The last tests
 * drive the same component from Lua, and then the form that writes a few files in each frame.
 */
#include <atomic>
#include <string>
#include <vector>

#include "ZipFixture.h"
#include "platform/lua/Module.h"
#include "platform/lua/Stack.h"
#include "update/HotUpdateBindings.h"
#include "update/UnZip.h"
#include "update/UnZipThread.h"
#include "update/ZipArchive.h"

namespace updatetest {
namespace {

using FrameWork::UnZip;
using FrameWork::UnZipThread;

// What a component reported, frame by frame.
struct ZipReports {
    std::vector<uint32_t> progress;
    int done = 0;
    int failed = 0;
    std::vector<std::string> failedNames;
    // Counts both outcomes, so a wait can stop at whichever end comes and leave it to the test to
    // check which one it was.
    int Ends() const { return done + failed; }
};

class UnZipThreadTest : public ZipFixture {
protected:
    // The callbacks capture the fixture and write to its record, so assigning a new value to the
    // record clears it without hooking them again.
    std::shared_ptr<UnZipThread> Make() {
        auto unzip = Host().CreateObject("unzip")->AddComponent<UnZipThread>();
        unzip->TaskProcess = [this](uint32_t n) { seen.progress.push_back(n); };
        unzip->TaskDone = [this] { ++seen.done; };
        unzip->TaskFailed = [this] { ++seen.failed; };
        return unzip;
    }
    // Runs one extraction to its report.
    std::shared_ptr<UnZipThread> Extract(const std::string& path) {
        auto unzip = Make();
        unzip->RunUnZip(path, target);
        // Needs a record without an end: a count left from an earlier run would satisfy the wait
        // at once. EXPECT is used because the ASSERT macros can't be used in a function that
        // returns a value.
        EXPECT_TRUE(FramesUntil([&] { return seen.Ends() > 0; }));
        return unzip;
    }
    // Searches the whole scratch folder and not just the target, so a file named with the .unzip-
    // prefix is found wherever it was left.
    bool NoPartialFiles() const {
        for (auto& e : fs::recursive_directory_iterator(Folder()))
            if (e.path().filename().string().find(".unzip-") == 0) return false;
        return true;
    }

    ZipReports seen;
};

TEST_F(UnZipThreadTest, ProgressRunsEveryFrameFromCreationUntilTheFirstRunEndsThenOneDone) {
    WriteZip(archive, {{"pkg/main.bndl", bundle}, {"pkg/sub/b.txt", "b"}, {"c.txt", "c"}});
    auto unzip = Make();
    driver->PumpFrames(3);
    EXPECT_EQ(seen.progress, (std::vector<uint32_t>{0, 0, 0})) << "progress before RunUnZip";

    unzip->RunUnZip(archive, target);
    ASSERT_TRUE(FramesUntil([&] { return seen.Ends() > 0; }));
    EXPECT_EQ(seen.done, 1);
    EXPECT_EQ(seen.failed, 0);
    EXPECT_EQ(unzip->UnZipFileCount(), 3u);
    EXPECT_EQ(unzip->ErrorMsg(), "");
    EXPECT_FALSE(unzip->ThreadRunFlag());
    EXPECT_EQ(Read(target + "/pkg/main.bndl"), bundle);
    EXPECT_EQ(Read(target + "/pkg/sub/b.txt"), "b");
    EXPECT_EQ(Read(target + "/c.txt"), "c");
    // Starts at 1 because each value is compared with the one before it. Equal neighbours are
    // fine, as a frame may pass without a new file.
    for (size_t i = 1; i < seen.progress.size(); ++i) EXPECT_LE(seen.progress[i - 1], seen.progress[i]);

    // The second run on the same component: no progress, one end.
    const size_t progressed = seen.progress.size();
    unzip->RunUnZip(archive, target);
    // The first run's end is still counted, so the wait is for a total above 1.
    ASSERT_TRUE(FramesUntil([&] { return seen.Ends() > 1; }));
    // The extra frames would bring out late progress or a second end report, if there were one.
    driver->PumpFrames(5);
    EXPECT_EQ(seen.progress.size(), progressed);
    EXPECT_EQ(seen.done, 2);
    EXPECT_EQ(seen.failed, 0);
    EXPECT_EQ(unzip->UnZipFileCount(), 6u) << "counts add up until Resest";
    unzip->Resest();
    EXPECT_EQ(unzip->UnZipFileCount(), 0u);
    EXPECT_TRUE(NoPartialFiles());
}

TEST_F(UnZipThreadTest, UnsafeNamesWriteNothingOutsideAndCountAsErrors) {
    const std::string outside = Folder() + "/evil";
    struct Case {
        const char* name;
    } cases[] = {{"../evil"},   {"pkg/../../evil"},     {"/abs-evil"},
                 {"pkg\\evil"}, {"pkg/\x01../../evil"}, {"nul\x01name"}};
    // One good entry comes before the six bad ones, which gives the expected 1 file written and 6
    // errors.
    std::vector<std::pair<std::string, std::string>> entries{{"pkg/main.bndl", bundle}};
    for (const auto& c : cases) entries.emplace_back(c.name, "bad");
    WriteZip(archive, entries);

    auto unzip = Extract(archive);
    EXPECT_EQ(seen.done, 1) << "only the main package decides";
    EXPECT_EQ(unzip->UnZipFileCount(), 1u);
    const std::string message = unzip->ErrorMsg();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the rest of the message is free.
    EXPECT_EQ(message.rfind("Error File Count:6", 0), 0u) << message;
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(fs::exists("/abs-evil"));
    EXPECT_FALSE(fs::exists(target + "/pkg\\evil"));
    EXPECT_FALSE(fs::exists(target + "/nul name"));
    EXPECT_FALSE(fs::exists(target + "/nul"));
    EXPECT_TRUE(NoPartialFiles());
}

TEST_F(UnZipThreadTest, FolderEntriesAreErrorsButTheirFilesAreWrittenAndNoFolderIsDeleted) {
    fs::create_directories(target + "/keep");
    // The archive also has a plain file named keep. Writing it would mean removing this folder, so
    // the old file inside shows that the folder was left alone.
    Write(target + "/keep/old.txt", "old");
    WriteZip(archive, {{"docs/", ""},
                       {"docs/a.txt", "a"},
                       {"docs/deep/", ""},
                       {"docs/deep/b.txt", "b"},
                       {"keep", "a file where a folder is"},
                       {"pkg/main.bndl", bundle}});
    auto unzip = Extract(archive);
    EXPECT_EQ(seen.done, 1);
    // Written are a.txt, b.txt and the main bundle. The three errors are the two folder entries
    // and keep, which collides with a folder.
    EXPECT_EQ(unzip->UnZipFileCount(), 3u);
    EXPECT_EQ(unzip->ErrorMsg().rfind("Error File Count:3", 0), 0u) << unzip->ErrorMsg();
    EXPECT_EQ(Read(target + "/docs/a.txt"), "a");
    EXPECT_EQ(Read(target + "/docs/deep/b.txt"), "b");
    EXPECT_EQ(Read(target + "/keep/old.txt"), "old");
    // The count goes by the entries in the archive and not by what could be written, so keep is
    // included: 6 entries less 2 folders.
    EXPECT_EQ(UnZipThread::GetFileCount(archive), 4u);
}

TEST_F(UnZipThreadTest, SymbolicLinksAreNeverWrittenThrough) {
    const std::string outside = Folder() + "/outside";
    fs::create_directories(outside);
    Write(outside + "/victim.txt", "victim");
    // One link stands in the path of an entry and the other is the entry's own target, so both
    // ways of writing through a link are covered.
    fs::create_directory_symlink(outside, target + "/linkdir");
    fs::create_symlink(outside + "/victim.txt", target + "/linkfile");
    WriteZip(archive, {{"linkdir/new.txt", "x"}, {"linkfile", "overwritten"}, {"pkg/main.bndl", bundle}});

    auto unzip = Extract(archive);
    EXPECT_EQ(seen.done, 1);
    EXPECT_EQ(unzip->ErrorMsg().rfind("Error File Count:2", 0), 0u) << unzip->ErrorMsg();
    EXPECT_FALSE(fs::exists(outside + "/new.txt"));
    EXPECT_EQ(Read(outside + "/victim.txt"), "victim");
    // The link itself must survive too; the entry may not replace it with a plain file.
    EXPECT_TRUE(fs::is_symlink(target + "/linkfile"));
}

TEST_F(UnZipThreadTest, TheResultIsTheMainPackageCheckNotTheEntries) {
    // Every entry written, but the main bundle is not among them.
    WriteZip(archive, {{"x.txt", "x"}});
    auto unzip = Extract(archive);
    EXPECT_EQ(seen.failed, 1);
    EXPECT_EQ(seen.done, 0);
    EXPECT_EQ(unzip->UnZipFileCount(), 1u);

    // A damaged main bundle fails the check the same way.
    seen = {};
    WriteZip(archive, {{"pkg/main.bndl", "cut"}});
    Extract(archive);
    EXPECT_EQ(seen.failed, 1);
}

TEST_F(UnZipThreadTest, UnreadableArchivesFailOnceAndStopReporting) {
    Write(Scratch("in/corrupt.zip"), std::string(300, 'z'));
    for (const std::string& path : {Scratch("in/corrupt.zip"), Scratch("in/missing.zip")}) {
        SCOPED_TRACE(path);
        seen = {};
        auto unzip = Extract(path);
        // Taken after the end was reported, so progress from the frames that follow would make the
        // sizes differ.
        const size_t progressed = seen.progress.size();
        driver->PumpFrames(5);
        EXPECT_EQ(seen.failed, 1);
        EXPECT_EQ(seen.done, 0);
        EXPECT_EQ(seen.progress.size(), progressed) << "no progress after the end";
        EXPECT_NE(unzip->ErrorMsg().find(path), std::string::npos) << unzip->ErrorMsg();
        EXPECT_EQ(UnZipThread::GetFileCount(path), 0u);
    }
}

TEST_F(UnZipThreadTest, ADamagedEntryLeavesNoFileAndNoPartialCopy) {
    std::string payload(200000, '\0');
    // Varied bytes keep the compressed data from shrinking to almost nothing, so the bytes flipped
    // below still fall inside it.
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>((i * 7919) >> 3);
    WriteZip(archive, {{"pkg/main.bndl", bundle}, {"big.bin", payload}});
    // Flip bytes in the middle of the compressed data of the second entry.
    std::string bytes = Read(archive);
    // A zip stores each entry's name in a header before its data and again in the directory at the
    // end, so the first match is the header. Skipping the 7 letters of the name and 40 more bytes
    // lands in the compressed data.
    const size_t at = bytes.find("big.bin") + 7 + 40;
    for (size_t i = at; i < at + 16; ++i) bytes[i] = static_cast<char>(~bytes[i]);
    Write(archive, bytes);
    Write(target + "/big.bin", "previous copy");

    auto unzip = Extract(archive);
    EXPECT_EQ(seen.done, 1);
    EXPECT_EQ(unzip->ErrorMsg().rfind("Error File Count:1", 0), 0u) << unzip->ErrorMsg();
    // The earlier copy is gone as well: after a damaged entry the target has no file of that name,
    // neither old nor new.
    EXPECT_FALSE(fs::exists(target + "/big.bin"));
    EXPECT_TRUE(NoPartialFiles());
}

TEST_F(UnZipThreadTest, AMissingTargetFolderIsMade) {
    // No main bundle is packed here, so the test looks at the files and their count and does not
    // ask which end was reported.
    WriteZip(archive, {{"top.txt", "t"}, {"sub/inner.txt", "i"}});
    auto unzip = Make();
    unzip->RunUnZip(archive, target + "/fresh/out");
    ASSERT_TRUE(FramesUntil([&] { return seen.Ends() > 0; }));
    EXPECT_EQ(unzip->UnZipFileCount(), 2u) << unzip->ErrorMsg();
    EXPECT_EQ(Read(target + "/fresh/out/top.txt"), "t");
    EXPECT_EQ(Read(target + "/fresh/out/sub/inner.txt"), "i");
}

TEST_F(UnZipThreadTest, FileCountsFilesOnly) {
    WriteZip(archive, {{"a/", ""}, {"a/1.txt", "1"}, {"a/2.txt", "2"}, {"b/3.txt", "3"}});
    EXPECT_EQ(UnZipThread::GetFileCount(archive), 3u);
    EXPECT_EQ(UnZipThread::GetFileCount(Scratch("none.zip")), 0u);
}

TEST_F(UnZipThreadTest, LuaCallbacksTakeTheTargetFirst) {
    FrameWork::RegisterHotUpdateBindings(Lua());
    WriteZip(archive, {{"pkg/main.bndl", bundle}});
    auto unzip = Host().CreateObject("unzip")->AddComponent<UnZipThread>();
    auto second = Host().CreateObject("unzip2")->AddComponent<UnZipThread>();
    // The vector reaches the script as a table, where list[1] is the component that runs. The
    // second one is never started and reports 0 in each frame.
    luab::Module(Lua()).Function("Components", [unzip, second] { return std::vector{unzip, second}; });
    Lua().DoString("ARCHIVE = '" + archive + "' TARGET = '" + target + "'");
    // The scripts' side: callbacks, the run and the counts, through the bindings.
    Lua().DoString(R"(
        local list = Components()
        u, second = list[1], list[2]
        target = {name = 't'}
        log = {}
        u.LuaTarget = target
        u.OnLuaProcess = function(self, n) log[#log + 1] = 'p:' .. self.name .. ':' .. n end
        u.OnLuaTaskDone = function(self) log[#log + 1] = 'd:' .. self.name .. ':' .. u.UnZipFileCount end
        u.OnLuaTaskFailed = function(self) log[#log + 1] = 'f:' .. self.name end
        counts = {}
        second.OnLuaProcess = function(n) counts[#counts + 1] = n end
        files = FrameWork.UnZipThread.GetFileCount(ARCHIVE)
    )");
    EXPECT_EQ(Lua().DoString("return files").at(0).AsInteger(), 1);
    // One frame before the run puts p:t:0 first in the log, and also makes sure that the log has
    // an entry when the wait below reads its last one.
    driver->PumpFrames(1);
    Lua().DoString("u:RunUnZip(ARCHIVE, TARGET)");
    ASSERT_TRUE(FramesUntil([&] { return Lua().DoString("return log[#log]").at(0).AsString() == "d:t:1"; }));
    EXPECT_EQ(Lua().DoString("return log[1]").at(0).AsString(), "p:t:0");
    EXPECT_EQ(Lua().DoString("return u:ErrorMsg()").at(0).AsString(), "");
    // Without a target the function receives the count alone.
    EXPECT_EQ(Lua().DoString("return counts[1]").at(0).AsInteger(), 0);
    Lua().DoString("u:Resest()");
    EXPECT_EQ(unzip->UnZipFileCount(), 0u);
}

// The main-thread form: five files a frame, and the first bad entry ends it
// with that entry's name.
TEST_F(UnZipThreadTest, TheRoutineFormWritesFiveAFrameAndStopsAtTheFirstBadEntry) {
    std::vector<std::pair<std::string, std::string>> entries;
    // Twelve files at five a frame make batches of 5, 5 and 2. The last batch is reported as done
    // and not as progress, hence the values 5 and 10 only.
    for (int i = 0; i < 12; ++i) entries.emplace_back("r/" + std::to_string(i) + ".txt", std::to_string(i));
    WriteZip(archive, entries);
    auto unzip = Host().CreateObject("routine")->AddComponent<UnZip>();
    std::vector<uint32_t> progress;
    int done = 0;
    std::vector<std::string> failed;
    unzip->TaskProcess = [&](uint32_t n) { progress.push_back(n); };
    unzip->TaskDone = [&] { ++done; };
    unzip->TaskFailed = [&](const std::string& name) { failed.push_back(name); };
    unzip->RunUnZip(archive, target);
    EXPECT_EQ(unzip->UnZipFileCount, 5u) << "the first frame's files are written inside the call";
    driver->PumpFrames(3);
    EXPECT_EQ(progress, (std::vector<uint32_t>{5, 10}));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Read(target + "/r/11.txt"), "11");

    WriteZip(archive, {{"s/1.txt", "1"}, {"../evil", "bad"}, {"s/2.txt", "2"}});
    unzip->RunUnZip(archive, target);
    driver->PumpFrames(2);
    EXPECT_EQ(failed, (std::vector<std::string>{"../evil"}));
    // Still the 1 from the first run: the second one ended with a failure and added no done
    // report.
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(fs::exists(Folder() + "/evil"));
    EXPECT_FALSE(fs::exists(target + "/s/2.txt"));
    EXPECT_EQ(UnZip::GetFileCount(archive), 3u);
    // An archive that can't be opened throws here, while the thread form's count returns 0 for it.
    EXPECT_THROW(UnZip::GetFileCount(Scratch("none.zip")), FrameWork::ZipError);
}

}  // namespace
}  // namespace updatetest
