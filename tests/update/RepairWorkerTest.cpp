/*
 * Runs the repair workers, one that clears untracked files and one that resets the app, on real
 * folders and checks what is deleted, kept and reported. A worker executes on a thread of its own,
 * and its progress and result reach the handler when the test updates the main-thread queue, so
 * each test starts a worker and then drains that queue. The fixture stores the reports in order
 * with their arrival times, which lets tests check the final progress, the retries and the pauses
 * between them. Deletion failures are provoked through the static BeforeDelete hook, which has to
 * be reset after each test.
 */
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "VersionDiffFixture.h"
#include "platform/host/Preferences.h"
#include "update/ClearUntrackedFilesWrapper.h"
#include "update/DownloadWorker.h"
#include "update/ExecuteHandler.h"
#include "update/OneThreadSynchronizationContext.h"
#include "update/ResetAppWrapper.h"
#include "update/UpdateBindings.h"

namespace updatetest {
namespace {

using namespace std::chrono_literals;
using FrameWork::ClearUntrackedFilesWrapper;
using FrameWork::ExecuteBase;
using FrameWork::ExecuteHandler;
using FrameWork::ResetAppWrapper;
using FrameWork::HttpDownLoad::DownloadWorker;
using FrameWork::HttpDownLoad::OneThreadSynchronizationContext;
using Clock = std::chrono::steady_clock;

// Records the worker thread it ran on.
class NamedClearUp : public ClearUntrackedFilesWrapper {
public:
    using ClearUntrackedFilesWrapper::ClearUntrackedFilesWrapper;
    // Written on the worker's thread, so the test reads it only after DownloadWorker::JoinRetired.
    std::string threadName;

protected:
    void OnExecute() override {
        // CurrentName answers for the calling thread, so it has to be asked from inside the run.
        threadName = DownloadWorker::CurrentName();
        ClearUntrackedFilesWrapper::OnExecute();
    }
};

class RepairWorkerTest : public VersionDiffFixture {
protected:
    void SetUp() override {
        VersionDiffFixture::SetUp();
        handler = std::make_shared<ExecuteHandler>();
        // `events` has no lock. That relies on the handler's callbacks running out of the queue
        // that the test's own thread updates.
        handler->Progress = [this](float value) { events.push_back({"progress", value, Clock::now()}); };
        handler->Result = [this](bool ok) { events.push_back({ok ? "true" : "false", 0, Clock::now()}); };
    }
    void TearDown() override {
        // The hook is static and would carry over into the next test; one of the hooks also refers
        // to a local that is gone by now.
        ExecuteBase::BeforeDelete = nullptr;
        DownloadWorker::JoinRetired();
        // With the workers joined, this runs what they still had queued while the handler and the
        // fixture exist.
        OneThreadSynchronizationContext::Instance().Update();
        handler.reset();
        VersionDiffFixture::TearDown();
    }

    // One callback as it arrived. `value` means something only for "progress"; results, whose kind
    // is "true" or "false", store 0.
    struct Event {
        std::string kind;
        float value;
        Clock::time_point at;
    };
    size_t Results() const {
        size_t n = 0;
        // The comparison adds 1 for each result and 0 for each progress report.
        for (const auto& e : events) n += e.kind != "progress";
        return n;
    }
    // Runs the main-thread queue until `results` results arrived.
    bool DrainUntilResults(size_t results, std::chrono::seconds timeout = 30s) {
        const auto end = Clock::now() + timeout;
        while (Results() < results) {
            if (Clock::now() > end) return false;
            OneThreadSynchronizationContext::Instance().Update();
            // Short enough that arrival times lie close to the reports themselves, which the test
            // of the one-second pauses needs.
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }
    std::vector<std::string> ResultKinds() const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.kind != "progress") out.push_back(e.kind);
        return out;
    }
    // Result indexes count from 0: in progress, false, progress, true, index 1 gives the second
    // progress. At least one progress must come before the chosen result, since the pointer is
    // dereferenced without a check.
    const Event& LastProgressBefore(size_t resultIndex) const {
        const Event* last = nullptr;
        size_t seen = 0;
        for (const auto& e : events) {
            // `seen` goes up only on results, because the left side of the && stops progress
            // events first.
            if (e.kind != "progress" && seen++ == resultIndex) break;
            if (e.kind == "progress") last = &e;
        }
        return *last;
    }

    std::shared_ptr<ExecuteHandler> handler;
    std::vector<Event> events;
};

TEST_F(RepairWorkerTest, TheClearUpKeepsTrackedBundlesAndStartUpFilesAndDeletesTheRest) {
    config->AssetSplitPackageConfigPath = "assetconfig/split.cfg";
    // The second package is configured but only "/" gets a version, yet the version data files of
    // both must survive.
    UseConfig({{"/", true}, {"/dlc1", false}});
    Register(MakeVersion("/", {MakeRecord("ui/a.bndl", "a", RountingType::Update),
                               MakeRecord("ui/local.bndl", "l", RountingType::Local)}));
    const std::string root = DownloadRoot();
    const std::string outside = Folder() + "/outside";
    // Lies outside the download folder and is reachable only through the link made below, so it
    // shows whether the clear-up walks through links.
    Write(outside + "/victim.txt", "victim");
    struct File {
        const char* name;
        bool kept;
    } files[] = {
        {"ui/a.bndl", true},                          // downloaded bundle
        {"ui/local.bndl", false},                     // routed to the package copy
        {"stray.bin", false},                         // unknown
        {"tempDownloadPath/7/part.bndl", false},      // temporary downloads
        {"hotDownloadPath/3/next.bndl", false},       //
        {"notes.data", true},                         // ".data" anywhere
        {"deep/er/x.data", true},                     //
        {"UPPER.DATA", false},                        // the extension is exact
        {"assetconfig/versiondata.bytes", true},      // version data, both names,
        {"assetconfig/new_versiondata.bytes", true},  // of every package
        {"assetconfig/versiondata_dlc1.bytes", true},
        {"assetconfig/new_versiondata_dlc1.bytes", true},
        {"assetconfig/split.cfg", true},  // the split-package configuration
    };
    for (const auto& f : files) Write(root + "/" + f.name, "x");
    fs::create_directory_symlink(outside, root + "/linked");
    // The folder as the layout may spell it, with a closing separator.
    FrameWork::PathTool::PlatformDownLoadPath = root + "/";

    // Kept in a variable, unlike in the other tests, because the thread name is read from it after
    // the run.
    auto worker = std::make_shared<NamedClearUp>(handler);
    worker->Execute();
    ASSERT_TRUE(DrainUntilResults(1));
    DownloadWorker::JoinRetired();
    EXPECT_EQ(worker->threadName, "Repair Worker: ClearUntrackedFilesWrapper");
    EXPECT_EQ(ResultKinds(), std::vector<std::string>{"true"});
    EXPECT_EQ(events.back().kind, "true");
    // The sizes are unsigned, so the index `size() - 2` below needs at least two events.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2].kind, "progress");
    EXPECT_FLOAT_EQ(events[events.size() - 2].value, 1.0f);

    for (const auto& f : files) EXPECT_EQ(fs::exists(root + "/" + f.name), f.kept) << f.name;
    EXPECT_TRUE(fs::is_directory(root + "/tempDownloadPath/7")) << "folders stay";
    // symlink_status looks at the link and not at its target, so even a dangling link would count
    // as still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root + "/linked"))) << "the link itself goes";
    EXPECT_EQ(Read(outside + "/victim.txt"), "victim") << "never followed";
}

TEST_F(RepairWorkerTest, WithoutADownloadFolderTheClearUpFinishesAtOnce) {
    fs::remove_all(DownloadRoot());
    std::make_shared<ClearUntrackedFilesWrapper>(handler)->Execute();
    ASSERT_TRUE(DrainUntilResults(1));
    // Exactly one progress report and one result: there are no partial shares when the folder is
    // absent.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_FLOAT_EQ(events[0].value, 1.0f);
    EXPECT_EQ(events[1].kind, "true");
}

TEST_F(RepairWorkerTest, TheResetEmptiesTheFilesKeepsTheFoldersAndClearsThePreferencesFirst) {
    const std::string root = FrameWork::PathTool::PersistentDataPath();
    Write(root + "/a.txt", "a");
    Write(root + "/updata/ui/b.bndl", "b");
    Write(root + "/PhotoCache/c.png", "c");
    Host().Prefs().SetInt("GameAPPKey", 3);
    bool prefsEmptyAtResult = false;
    // Replaces the fixture's callback to look at the preferences at the very moment the result
    // arrives. It still has to store the event, because DrainUntilResults counts results in
    // `events`.
    handler->Result = [&](bool ok) {
        prefsEmptyAtResult = !Host().Prefs().HasKey("GameAPPKey");
        events.push_back({ok ? "true" : "false", 0, Clock::now()});
    };
    std::make_shared<ResetAppWrapper>(handler)->Execute();
    ASSERT_TRUE(DrainUntilResults(1));
    EXPECT_EQ(ResultKinds(), std::vector<std::string>{"true"});
    EXPECT_TRUE(prefsEmptyAtResult);
    EXPECT_NEAR(LastProgressBefore(0).value, 1.0f, 1e-5);
    // Only the preference store's own file, saved empty, is there again.
    for (auto& e : fs::recursive_directory_iterator(root))
        if (e.path().filename() != "prefs.json") {
            EXPECT_TRUE(e.is_directory()) << e.path();
        }
    EXPECT_TRUE(fs::is_directory(root + "/updata/ui"));
    EXPECT_TRUE(fs::is_directory(root + "/PhotoCache"));
}

// Eleven runs a second apart, each failing in its deletion phase: a false
// result from each, and one more at the end.
TEST_F(RepairWorkerTest, AFailingDeletionIsRetriedElevenTimesASecondApart) {
    // The hook throws only when something is about to be deleted, so the folder needs a file that
    // the clear-up wants to remove.
    Write(DownloadRoot() + "/stray.bin", "x");
    ExecuteBase::BeforeDelete = [](const std::string&) { throw std::runtime_error("disk says no"); };
    std::make_shared<ClearUntrackedFilesWrapper>(handler)->Execute();
    // Eleven failed runs and the closing report make 12. The ten pauses alone take about 10 s,
    // hence a limit above the default of 30 s.
    ASSERT_TRUE(DrainUntilResults(12, 60s));
    DownloadWorker::JoinRetired();
    // Runs whatever was queued up to the join, so a thirteenth report would show in the exact
    // comparison below.
    OneThreadSynchronizationContext::Instance().Update();
    EXPECT_EQ(ResultKinds(), std::vector<std::string>(12, "false"));
    std::vector<Clock::time_point> failures;
    for (const auto& e : events)
        if (e.kind == "false") failures.push_back(e.at);
    // Runs 1 to 11 start a second apart; the twelfth report follows the
    // eleventh at once. Drained every few ms, so the gaps keep their size.
    for (size_t i = 1; i + 1 < failures.size(); ++i)
        EXPECT_GE(failures[i] - failures[i - 1], 900ms) << "between runs " << i << " and " << i + 1;
    // The 10 in the message fits the eleventh run when counting starts at 0.
    EXPECT_TRUE(
        logs.Contains("repair worker ClearUntrackedFilesWrapper-10 execute with exception: "
                      "clear untracked files failed."));
    // The hook throws ahead of the deletion, so the file outlives all the runs.
    EXPECT_TRUE(fs::exists(DownloadRoot() + "/stray.bin"));
}

// A run that fails, then one that succeeds: the shares add up across runs,
// so the second run's progress passes 1.
TEST_F(RepairWorkerTest, ARetriedRunSucceedsWithItsSharesAddedUp) {
    Write(DownloadRoot() + "/stray.bin", "x");
    // Atomic because the hook is called away from the test's thread.
    std::atomic<int> calls{0};
    ExecuteBase::BeforeDelete = [&](const std::string&) {
        // fetch_add returns the value before the addition, so only the first call throws and the
        // next run can delete the file.
        if (calls.fetch_add(1) == 0) throw std::runtime_error("busy");
    };
    std::make_shared<ClearUntrackedFilesWrapper>(handler)->Execute();
    ASSERT_TRUE(DrainUntilResults(2));
    EXPECT_EQ(ResultKinds(), (std::vector<std::string>{"false", "true"}));
    EXPECT_FALSE(fs::exists(DownloadRoot() + "/stray.bin"));
    EXPECT_NEAR(LastProgressBefore(1).value, 1.3f, 1e-5) << "0.3 of the failed run, then 0.3 + 0.7";
    // The handler keeps the sum itself, so the total outlasts the runs and is not cut off at 1.
    EXPECT_NEAR(handler->ProgressRatio(), 1.3f, 1e-5);
}

TEST_F(RepairWorkerTest, ParallelExecuteStopsAtTheFirstErrorAndAnswersFalse) {
    std::vector<int> items(200);
    for (int i = 0; i < 200; ++i) items[i] = i;
    std::atomic<int> ran{0};
    // The last argument limits how many items run at once; with 16 of them the counter has to be
    // atomic.
    EXPECT_TRUE(ExecuteBase::ParallelExecute(
        items, [&](int) { ++ran; }, 16));
    EXPECT_EQ(ran.load(), 200);
    ran = 0;
    EXPECT_FALSE(ExecuteBase::ParallelExecute(
        items,
        [&](int i) {
            ++ran;
            if (i == 3) throw std::runtime_error("item 3");
        },
        1));
    // Items 0, 1, 2 and 3 ran; the one that throws is counted because the counter goes up first.
    EXPECT_EQ(ran.load(), 4) << "one at a time, nothing starts after the error";
    // An empty list counts as success and never calls the function.
    EXPECT_TRUE(ExecuteBase::ParallelExecute(
        std::vector<int>{}, [&](int) { ++ran; }, 16));
}

}  // namespace
}  // namespace updatetest

namespace updatetest {
namespace {

// The scripts' way: a handler with Lua callbacks, a worker made with it.
TEST_F(RepairWorkerTest, ScriptsRunTheClearUpThroughTheBindings) {
    FrameWork::RegisterUpdateBindings(Lua());
    Write(DownloadRoot() + "/stray.bin", "x");
    // Reports are kept as text, so progress is compared as '1.00' and results as 'true' or
    // 'false'. The handler is a Lua global and stays referenced, while the worker is held by no
    // script variable.
    Lua().DoString(R"(
        local H = FrameWork
        seen = {}
        handler = H.ExecuteHandler()
        handler.Progress = function(p) seen[#seen + 1] = string.format('%.2f', p) end
        handler.Result = function(ok) seen[#seen + 1] = tostring(ok) end
        H.ClearUntrackedFilesWrapper(handler):Execute()
    )");
    const auto end = Clock::now() + 20s;
    // DrainUntilResults cannot serve here: the callbacks fill the Lua table `seen` and not the
    // fixture's `events`. The time limit ends the loop if no "true" ever comes.
    while (Lua().DoString("return seen[#seen]").at(0).AsString() != "true" && Clock::now() < end) {
        OneThreadSynchronizationContext::Instance().Update();
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(Lua().DoString("return seen[#seen - 1]").at(0).AsString(), "1.00");
    EXPECT_FALSE(fs::exists(DownloadRoot() + "/stray.bin"));
    // Checks only that the reset is exposed to scripts; it is not run here.
    EXPECT_TRUE(Lua().DoString("return FrameWork.ResetAppWrapper ~= nil").at(0).AsBool());
}

}  // namespace
}  // namespace updatetest
