// The thread HTTP download centre on an application object whose frame runs
// its InUpdate, with the task over it, against the loopback server: workers
// at most four, 31 runs before a record fails for good, callbacks on the
// main thread once per frame, stops, and the task without a centre.
#include <filesystem>
#include <thread>

#include "content/ContentBindings.h"
#include "framework/FrameworkBindings.h"
#include "framework/IBaseManager.h"
#include "framework/LogCapture.h"
#include "platform/lua/State.h"
#include "update/UpdateBindings.h"
#include "update/ThreadHttpDownLoadCenter.h"
#include "update/ThreadHttpDownTask.h"
#include "update/UpdateFixture.h"

namespace updatetest {
namespace {

using FrameWork::DownFileInfo;
using FrameWork::DownFileInfoPtr;
using FrameWork::HttpDownLoad::ThreadHttpDownLoadCenter;
using FrameWork::HttpDownLoad::ThreadHttpDownTask;

// The application object's frame: each registered manager's InUpdate.
class ManagerLoop : public host::Component {
public:
    std::vector<std::shared_ptr<FrameWork::IBaseManager>> managers;
    void OnUpdate() override {
        for (auto& m : managers) m->InUpdate(static_cast<float>(host::Host::Current().Time().deltaTime));
    }
};

// What a record's callbacks saw, checked to run on the test's thread.
struct Seen {
    // Taken when the object is made, so a Seen has to be created on the thread that pumps the
    // frames.
    std::thread::id main = std::this_thread::get_id();
    int completes = 0;
    int errors = 0;
    std::string lastError;
    std::vector<std::pair<uint32_t, uint32_t>> progress;
    bool offMainThread = false;
    bool completeAfterFinalProgress = false;
    // The callbacks keep a pointer to this object: it must stay at its address and outlive the
    // reports of the record.
    void Watch(const DownFileInfoPtr& info) {
        info->progressFun = [this](const DownFileInfoPtr&, uint32_t cur, uint32_t all) {
            Check();
            progress.emplace_back(cur, all);
        };
        info->completeFun = [this](const DownFileInfoPtr& r) {
            Check();
            ++completes;
            // Holds when the last progress seen before completion was the full length twice, for
            // example (30000, 30000); with no progress at all it is false.
            completeAfterFinalProgress =
                !progress.empty() && progress.back() == std::make_pair(r->byteLenth, r->byteLenth);
        };
        info->errorFun = [this](const DownFileInfoPtr&, const std::string& message) {
            Check();
            ++errors;
            lastError = message;
        };
    }
    // Once set the flag stays set, so one callback on another thread is not covered up by later
    // ones.
    void Check() { offMainThread = offMainThread || std::this_thread::get_id() != main; }
};

class ThreadHttpCenterTest : public UpdateTest {
protected:
    // The centre is set as the static instance, through which the tasks reach it, and also given
    // to ManagerLoop, which runs its frames. Without the first a task fails its records; without
    // the second finished downloads would wait in the centre's list.
    void SetUp() override {
        UpdateTest::SetUp();
        app = driver.Host().CreateObject("App");
        centre = app->AddComponent<ThreadHttpDownLoadCenter>();
        ThreadHttpDownLoadCenter::SetInstance(centre.get());
        app->AddComponent<ManagerLoop>()->managers.push_back(centre);
    }
    // Undoes SetUp from the inside out: the centre exits while its object still exists, and the
    // static instance is cleared so that a later test cannot reach a centre that is gone.
    void TearDown() override {
        centre->Exit();
        ThreadHttpDownLoadCenter::SetInstance(nullptr);
        driver.Host().DestroyImmediate(app.get());
        UpdateTest::TearDown();
    }

    // The size and MD5 to check come from the body the server is given, so a record made here
    // passes its check when the bytes arrive whole. The path starts with a slash and is used for
    // both the URL and the file below the centre folder.
    DownFileInfoPtr Record(const std::string& path, const std::string& body) {
        auto info = std::make_shared<DownFileInfo>();
        info->urlPath = server.Url(path);
        info->SavePath = dir + "/centre" + path;
        info->CheckbyteLenght = static_cast<int32_t>(body.size());
        info->CheckMD5Key = LoopbackHttpServer::Md5Hex(body);
        return info;
    }
    // Each run of this record gets a 404 answer, which makes it fail by the status, not by its
    // size or MD5.
    DownFileInfoPtr Failing(const std::string& path) {
        HttpBehaviour missing;
        missing.status = 404;
        server.Serve(path, "x", missing);
        return Record(path, "x");
    }
    // Frames with a little real time between them, until `done` or 60 s.
    bool Pump(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + 60s;
        // The condition is tried before the first frame and after each one, so one that already
        // holds pumps nothing. Running out of time gives false, which the callers assert on.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            driver.PumpFrames(1);
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            driver.PumpFrames(1);
            std::this_thread::sleep_for(1ms);
        }
    }

    testsupport::HostDriver driver{"thread-http"};
    host::ObjectPtr app;
    std::shared_ptr<ThreadHttpDownLoadCenter> centre;
};

TEST_F(ThreadHttpCenterTest, SixRecordsRunOnFourWorkersAndReportOnTheMainThread) {
    HttpBehaviour slow;
    // Keeps the first four requests open long enough for the worker count to be read while two
    // records still wait.
    slow.headerDelayMs = 200;
    std::vector<DownFileInfoPtr> records;
    // Sized once, before Watch stores addresses of the elements; growing the vector later would
    // leave the callbacks pointing at old memory.
    std::vector<Seen> seen(6);
    std::vector<std::string> bodies;
    for (int i = 0; i < 6; ++i) {
        // Sizes run from 30000 to 30005, so no two bodies are equal and one saved under the wrong
        // record fails the comparison.
        bodies.push_back(
            LoopbackHttpServer::RandomBody(30000 + static_cast<size_t>(i), static_cast<uint32_t>(i)));
        const std::string path = "/six" + std::to_string(i) + ".bin";
        server.Serve(path, bodies.back(), slow);
        records.push_back(Record(path, bodies.back()));
        seen[static_cast<size_t>(i)].Watch(records.back());
    }
    for (const auto& r : records) centre->DownloadAsync(r);
    EXPECT_EQ(centre->WorkerCount(), 4u);  // four at once; the other two wait in the queue

    ASSERT_TRUE(Pump([&] {
        return std::all_of(seen.begin(), seen.end(), [](const Seen& s) { return s.completes > 0; });
    }));
    Frames(5);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(seen[i].completes, 1) << i;
        EXPECT_TRUE(seen[i].completeAfterFinalProgress) << i;
        EXPECT_FALSE(seen[i].offMainThread) << i;
        EXPECT_EQ(seen[i].errors, 0) << i;
        EXPECT_TRUE(records[i]->isDelete) << i;  // reported, so silenced from now on
        EXPECT_EQ(ReadAll(records[i]->SavePath), bodies[i]) << i;
    }
    // Counted by the server, so it holds for the real requests and not just for the centre's own
    // worker count.
    EXPECT_LE(server.PeakInFlight(), 4);
    EXPECT_TRUE(Pump([&] { return centre->WorkerCount() == 0; }));
}

TEST_F(ThreadHttpCenterTest, ARecordThatFailsEveryRunIsReportedOnceAfterThirtyOneRuns) {
    auto info = Failing("/gone.bin");
    Seen seen;
    seen.Watch(info);
    centre->DownloadAsync(info);
    ASSERT_TRUE(Pump([&] { return seen.errors > 0; }));
    // The first run and 30 repeats, each one request.
    EXPECT_EQ(server.RequestCount("/gone.bin"), 31u);
    EXPECT_EQ(seen.lastError, "Download Error the server answered 404");
    Frames(10);
    EXPECT_EQ(seen.errors, 1);
    EXPECT_EQ(seen.completes, 0);
    EXPECT_FALSE(seen.offMainThread);
    EXPECT_EQ(server.RequestCount("/gone.bin"), 31u);
    EXPECT_EQ(centre->WorkerCount(), 0u);
}

TEST_F(ThreadHttpCenterTest, TheTaskReportsProgressStepsAndDoneOrOnlyItsFirstFailure) {
    const std::string a = LoopbackHttpServer::RandomBody(40000, 7),
                      b = LoopbackHttpServer::RandomBody(9000, 8);
    server.Serve("/a.bin", a);
    server.Serve("/b.bin", b);
    struct Reports {
        int done = 0;
        std::vector<DownFileInfoPtr> steps, failed;
        std::vector<uint64_t> progress;
    };
    const auto watch = [](ThreadHttpDownTask& task, Reports& r) {
        task.OnTaskDone = [&r] { ++r.done; };
        task.OnTaskStep = [&r](const DownFileInfoPtr& i) { r.steps.push_back(i); };
        task.OnTaskFailed = [&r](const DownFileInfoPtr& i) { r.failed.push_back(i); };
        task.OnTaskProcess = [&r](uint64_t total) { r.progress.push_back(total); };
    };

    auto good = std::make_shared<ThreadHttpDownTask>();
    Reports goodReports;
    watch(*good, goodReports);
    // Ids come from a counter shared by all tasks, which other tests may have moved, so the value
    // is read here and not assumed.
    const uint64_t firstId = ThreadHttpDownTask::GTASKID;
    auto ra = Record("/a.bin", a), rb = Record("/b.bin", b);
    good->StartLoad({ra, rb});
    EXPECT_EQ(ra->taskID, firstId);
    EXPECT_EQ(rb->taskID, firstId + 1);
    // No frame has run yet, so the first progress, a total of 0, comes from StartLoad itself.
    ASSERT_FALSE(goodReports.progress.empty());
    EXPECT_EQ(goodReports.progress.front(), 0u);
    ASSERT_TRUE(Pump([&] { return goodReports.done > 0; }));
    EXPECT_EQ(goodReports.done, 1);
    EXPECT_EQ(goodReports.steps.size(), 2u);
    EXPECT_TRUE(good->DownLoadingList->empty());
    EXPECT_EQ(good->CompleteList->size(), 2u);
    EXPECT_TRUE(std::is_sorted(goodReports.progress.begin(), goodReports.progress.end()));
    // The progress is a total over the task's records, here 40000 + 9000 = 49000 at the end, and
    // it never falls on the way.
    EXPECT_EQ(goodReports.progress.back(), a.size() + b.size());

    // Two records fail for good: both are listed, only the first is reported, and done never comes.
    auto mixed = std::make_shared<ThreadHttpDownTask>();
    Reports mixedReports;
    watch(*mixed, mixedReports);
    auto rc = Record("/a.bin", a);
    mixed->StartLoad({Failing("/f1.bin"), rc, Failing("/f2.bin")});
    ASSERT_TRUE(Pump([&] { return mixed->ErroList->size() == 2; }));
    Frames(5);
    EXPECT_EQ(mixedReports.failed.size(), 1u);
    EXPECT_EQ(mixedReports.steps, (std::vector<DownFileInfoPtr>{rc}));
    EXPECT_EQ(mixedReports.done, 0);
    // Neither a step nor a failure takes a record out of this list: after one step and two
    // failures it still holds all three, while the list of the good task was empty once done was
    // reported.
    EXPECT_EQ(mixed->DownLoadingList->size(), 3u);

    // Empty starts report done at once and queue nothing.
    auto empty = std::make_shared<ThreadHttpDownTask>();
    Reports emptyReports;
    watch(*empty, emptyReports);
    empty->StartLoad(std::vector<DownFileInfoPtr>{});
    empty->StartLoad(DownFileInfoPtr());
    // An empty list and a null record count alike: one done report each, given inside StartLoad
    // because no frame is pumped in between.
    EXPECT_EQ(emptyReports.done, 2);
    EXPECT_EQ(centre->QueuedCount(), 0u);
}

TEST_F(ThreadHttpCenterTest, AStoppedRecordIsSilentEvenWhenItsCompletionIsAlreadyListed) {
    const std::string body = LoopbackHttpServer::RandomBody(5000, 9);
    server.Serve("/stop.bin", body);
    auto info = Record("/stop.bin", body);
    info->taskID = 4242;
    Seen seen;
    seen.Watch(info);
    centre->DownloadAsync(info);
    // No frame runs meanwhile, so the completion waits in the centre's list.
    const auto end = std::chrono::steady_clock::now() + 30s;
    // Sleeps without pumping, so the worker lists the completion but no callback can run.
    while (centre->CompletedCount() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(centre->CompletedCount(), 1u);
    auto sameTask = std::make_shared<DownFileInfo>();
    sameTask->taskID = 4242;  // stops match records by their task id
    centre->StopDown({sameTask});
    EXPECT_TRUE(info->isDelete);
    Frames(5);
    EXPECT_EQ(seen.completes, 0);
    EXPECT_TRUE(seen.progress.empty());

    // Clear stops the task's records and leaves a task that cannot start again.
    auto task = std::make_shared<ThreadHttpDownTask>();
    int done = 0;
    task->OnTaskDone = [&done] { ++done; };
    HttpBehaviour slow;
    slow.headerDelayMs = 300;
    server.Serve("/slow.bin", body, slow);
    auto running = Record("/slow.bin", body);
    task->StartLoad(running);
    task->Clear();
    EXPECT_TRUE(running->isDelete || centre->QueuedCount() + centre->WorkerCount() > 0);
    EXPECT_FALSE(task->DownLoadingList || task->ErroList || task->CompleteList);
    EXPECT_FALSE(running->completeFun);
    // Waits for the worker to finish, so a late completion would have had its chance to reach
    // done.
    ASSERT_TRUE(Pump([&] { return centre->WorkerCount() == 0; }));
    EXPECT_EQ(done, 0);
    EXPECT_THROW(task->StartLoad(running), std::logic_error);
}

TEST_F(ThreadHttpCenterTest, WithoutACentreATaskWithRecordsFailsOnceAndQueuesNothing) {
    // Only the static instance is taken away; the centre itself lives on in the fixture, so its
    // queue can still be checked.
    ThreadHttpDownLoadCenter::SetInstance(nullptr);
    testsupport::LogCapture log;
    auto task = std::make_shared<ThreadHttpDownTask>();
    int done = 0;
    std::vector<DownFileInfoPtr> failed;
    task->OnTaskDone = [&done] { ++done; };
    task->OnTaskFailed = [&failed](const DownFileInfoPtr& i) { failed.push_back(i); };
    auto first = Record("/one.bin", "1"), second = Record("/two.bin", "2");
    task->StartLoad({first, second});
    EXPECT_EQ(failed, (std::vector<DownFileInfoPtr>{first}));
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(log.Contains("there is no download centre"));
    // Empty and not null: a start refused for want of a centre leaves the task usable, unlike
    // Clear, and the next start can still report done.
    EXPECT_TRUE(task->DownLoadingList->empty());
    EXPECT_EQ(centre->QueuedCount(), 0u);
    task->StartLoad(std::vector<DownFileInfoPtr>{});  // still fine: nothing to run
    EXPECT_EQ(done, 1);

    // A task whose centre went away cannot stop its records: it says so and clears the rest.
    ThreadHttpDownLoadCenter::SetInstance(centre.get());
    auto held = std::make_shared<ThreadHttpDownTask>();
    held->StartLoad(Failing("/held.bin"));
    ThreadHttpDownLoadCenter::SetInstance(nullptr);
    const size_t before = log.Count();
    held->Clear();
    EXPECT_GT(log.Count(), before);
    EXPECT_FALSE(held->DownLoadingList);
    ThreadHttpDownLoadCenter::SetInstance(centre.get());
    centre->ClearAllDownloads();
    Frames(3);
    // The counts match only if the server got no request for one.bin or two.bin.
    EXPECT_EQ(server.Requests().size(), server.RequestCount("/held.bin"));
}

TEST_F(ThreadHttpCenterTest, AnUnreachableNetworkStartsNoWorkerFromTheFrame) {
    driver.Host().App().reachability = 0;
    auto first = Failing("/net1.bin");
    centre->DownloadAsync(first);
    // Queuing starts a worker even with reachability 0. After its one failed run the record goes
    // back to the queue, and there it needs a frame to start the next worker.
    ASSERT_TRUE(Pump([&] { return server.RequestCount("/net1.bin") == 1 && centre->QueuedCount() == 1; }));
    Frames(30);
    EXPECT_EQ(server.RequestCount("/net1.bin"), 1u);
    EXPECT_EQ(centre->WorkerCount(), 0u);
    // Queuing still starts a worker, which takes the waiting downloader first.
    auto second = Failing("/net2.bin");
    centre->DownloadAsync(second);
    ASSERT_TRUE(Pump([&] { return server.RequestCount("/net1.bin") == 2; }));
    driver.Host().App().reachability = 2;
    ASSERT_TRUE(Pump([&] {
        return first->isDelete ||
               (server.RequestCount("/net1.bin") == 31 && server.RequestCount("/net2.bin") == 31);
    }));
}

TEST_F(ThreadHttpCenterTest, TheScriptsDriveTheTaskWithTheirTableFirst) {
    const std::string a = LoopbackHttpServer::RandomBody(7000, 11),
                      b = LoopbackHttpServer::RandomBody(3000, 12);
    server.Serve("/la.bin", a);
    server.Serve("/lb.bin", b);
    luab::State lua;
    FrameWork::RegisterFrameworkBindings(lua);
    FrameWork::RegisterContentBindings(lua);
    FrameWork::RegisterUpdateBindings(lua);
    // The handlers take self first because LuaTarget is set; they build the notes from the owner's
    // name, so a wrong first argument would show in the text.
    lua.DoString(R"(
        seen = {}
        function note(s) seen[#seen + 1] = s end
        function record(url, path, size, name)
            local r = FrameWork.DownFileInfo.New()
            r.urlPath = url
            r.SavePath = path
            r.CheckbyteLenght = size
            r.fileName = name
            return r
        end
        task = FrameWork.HttpDownLoad.ThreadHttpDownTask.New()
        owner = { name = "owner" }
        task.LuaTarget = owner
        task.OnLuaTaskStep = function(self, r) note(self.name .. " step " .. r.fileName) end
        task.OnLuaTaskDone = function(self, t) note(self.name .. " done " .. tostring(t == task)) end
        task.OnLuaTaskProcess = function(self, total) last = total end
        task.OnLuaTaskFailed = function(self, r) note("failed " .. r.fileName) end
    )");
    lua.DoString("task:StartLoad({ record('" + server.Url("/la.bin") + "', '" + dir + "/lua/a', " +
                 std::to_string(a.size()) + ", 'a'), record('" + server.Url("/lb.bin") + "', '" + dir +
                 "/lua/b', " + std::to_string(b.size()) + ", 'b') })");
    // StartLoad has already reported a total of 0 by the time it returns; without that report last
    // would be nil.
    EXPECT_EQ(lua.DoString("return last").at(0).AsInteger(), 0);
    EXPECT_EQ(lua.DoString("return #task.DownLoadingList").at(0).AsInteger(), 2);
    // Two steps and one done make three notes. A failure would add a note too, but its text would
    // not match the one expected below.
    ASSERT_TRUE(Pump([&] { return lua.DoString("return #seen").at(0).AsInteger() == 3; }));
    // a and b may finish in either order, so the notes are sorted before they are joined; that
    // puts done first and says nothing about when it came.
    const std::string notes =
        lua.DoString("table.sort(seen) return table.concat(seen, ',')").at(0).AsString();
    EXPECT_EQ(notes, "owner done true,owner step a,owner step b");
    EXPECT_EQ(lua.DoString("return #task.CompleteList").at(0).AsInteger(), 2);
    EXPECT_EQ(ReadAll(dir + "/lua/a"), a);

    // A nil record and an empty list report done at once; Dispose leaves no lists.
    lua.DoString(
        "seen = {} task2 = FrameWork.HttpDownLoad.ThreadHttpDownTask.New()"
        " task2.OnLuaTaskDone = function(t) note('done ' .. tostring(t == task2)) end"
        " task2:StartLoad(nil) task2:StartLoad({}) task2:Dispose()");
    // With no LuaTarget the handler gets the task itself as its first argument, where the owner's
    // table stood before. Two starts, a nil record and an empty list, give two notes.
    EXPECT_EQ(lua.DoString("return table.concat(seen, ',')").at(0).AsString(), "done true,done true");
    EXPECT_TRUE(lua.DoString("return task2.DownLoadingList").at(0).IsNil());
}

}  // namespace
}  // namespace updatetest
