/*
 * Runs download lists against a loopback HTTP server and checks their requests, retries, reports
 * and saved files. A test serves bodies, builds entries for them and hands these with a logging
 * task to RunTask on a fresh list. Requests start on pumped frames, so the test steps the host
 * until the log shows "done", then compares the log, the number of requests sent and the disk.
 * Lists within one test share the host, centre and server, so request counts add up until the
 * host's records are cleared.
 */
#include <algorithm>

#include "WebRequestFixture.h"
#include "update/DownLoadFileTask.h"
#include "update/DownloadTask.h"
#include "update/PathDownloadHandler.h"
#include "update/WebRequestDownList.h"

namespace updatetest {
namespace {

using FrameWork::DownFileInfoPtr;
using FrameWork::DownloadTask;
using FrameWork::PathDownloadHandler;
using FrameWork::WebRequestDownList;
using FrameWork::HttpDownLoad::DownloadInfo;
using FrameWork::HttpDownLoad::DownloadInfoFile;
using testsupport::HttpBehaviour;
using testsupport::LoopbackHttpServer;

// Answers "in place" for the URLs it is told, and counts what it was asked.
struct ListChecker : FrameWork::HttpDownLoad::IDownloadChecker {
    // Full URLs, compared exactly with the entry's Url; a bare server path would not match.
    std::vector<std::string> inPlace;
    int asked = 0;
    bool CheckFileCompleted(DownloadInfo* info) override {
        ++asked;
        return std::find(inPlace.begin(), inPlace.end(), info->Url) != inPlace.end();
    }
    bool SetContentLength(DownloadInfo*, int64_t) override { return true; }
};

// Adds the log, task, entry and list builders to the fixture. The tests combine them freely, but a
// Log has to be declared before the task that writes to it.
class WebRequestDownListTest : public WebRequestFixture {
protected:
    // Keeps the reports in order of arrival. For each "failed" event the record goes into `failed`
    // at the same time, and that record is null after a cancel.
    struct Log {
        std::vector<std::string> events;
        std::vector<DownFileInfoPtr> failed;
        std::vector<uint64_t> totals;
        int Count(const std::string& prefix) const {
            // rfind with start position 0 can match only at the front, so this is a starts-with
            // test that does not search the rest of the string.
            return static_cast<int>(std::count_if(events.begin(), events.end(),
                                                  [&](const auto& e) { return e.rfind(prefix, 0) == 0; }));
        }
    };

    // A task that logs its native reports (done cannot tell the outcome;
    // a failure report comes first when there is one).
    std::shared_ptr<DownloadTask> Task(Log& log) {
        auto task = std::make_shared<DownloadTask>();
        // Both callbacks hold the log by reference, so it must live until the last report has
        // come.
        task->SetOnTaskDone([&log] { log.events.push_back("done"); });
        task->SetOnTaskFailed([&log](const DownFileInfoPtr& r) {
            log.events.push_back("failed");
            log.failed.push_back(r);
        });
        return task;
    }

    // One server path, with its leading slash, gives three values: "/s1" becomes the URL on the
    // server, the save path `dir`/files/s1 and the trimmed path "s1". The step report in the
    // script test shows that last form.
    std::shared_ptr<DownloadInfoFile> Entry(const std::string& path, const std::string& body,
                                            bool goodMd5 = true) {
        auto e = std::make_shared<DownloadInfoFile>(server.Url(path), dir + "/files" + path);
        e->TrimmedPath = path.substr(1);
        // The zeros have the length of a hex MD5 but do not match the served body. The content
        // length below stays correct, so the digest is the only thing that differs.
        e->MD5 = goodMd5 ? LoopbackHttpServer::Md5Hex(body) : std::string(32, '0');
        e->ContentLength = body.size();
        return e;
    }

    // Each call makes a new task object through the centre, so a list's end destroys its own
    // object and leaves the others alone.
    std::shared_ptr<WebRequestDownList> NewList() {
        return centre->GenDownListTaskObject()->AddComponent<WebRequestDownList>();
    }
};

TEST_F(WebRequestDownListTest, TwelveFilesAtParallelFourStartOnTheFramesAndAllArriveVerified) {
    WebRequestDownList::FileEntries entries;
    std::vector<std::string> bodies;
    for (int i = 0; i < 12; ++i) {
        bodies.push_back(LoopbackHttpServer::RandomBody(20000 + i, i));
        const std::string path = "/b" + std::to_string(i) + ".bndl";
        // About 20000 bytes in pieces of 5000 with pauses make a download last over several
        // frames, so the running files overlap and the peak can be seen.
        server.Serve(path, bodies.back(), HttpBehaviour{.trickleBytes = 5000, .trickleDelayMs = 5});
        entries.push_back(Entry(path, bodies.back()));
    }
    Log log;
    auto task = Task(log);
    auto handle = std::make_shared<PathDownloadHandler>();
    auto list = NewList();
    // Copied now because the object is gone by the time the lookup at the end needs its name.
    const std::string objectName = list->Object()->Name();
    EXPECT_EQ(objectName.rfind("Task #", 0), 0u);
    EXPECT_EQ(list->Object()->transform().Parent(), centre->Object());
    list->RunTask(entries, task, handle, 4, nullptr, "twelve");
    // Handle and task are tied to the list inside RunTask, before any frame has run.
    EXPECT_EQ(handle->task, list);
    EXPECT_EQ(task->Downloader(), list);
    EXPECT_EQ(Sent(), 0u);  // nothing inside RunTask
    Frames(1);
    EXPECT_EQ(Sent(), 4u);
    size_t peak = 0;
    ASSERT_TRUE(PumpUntil([&] {
        // PumpUntil calls this before every frame, so the peak is sampled between frames. Together
        // with the check below it shows that the limit of 4 is reached and never seen exceeded.
        peak = std::max(peak, list->RunningCount());
        return log.Count("done") > 0;
    }));
    EXPECT_EQ(peak, 4u);
    EXPECT_EQ(Sent(), 12u);
    // A single "done" also means no file failed, since a failure would have been logged ahead of
    // it.
    EXPECT_EQ(log.events, std::vector<std::string>{"done"});
    for (int i = 0; i < 12; ++i) {
        const std::string path = dir + "/files/b" + std::to_string(i) + ".bndl";
        EXPECT_EQ(ReadFile(path), bodies[i]);
        EXPECT_FALSE(Exists(path + FrameWork::DownLoadFileTask::kPartSuffix));
    }
    // The end destroyed the task object.
    Frames(1);
    EXPECT_TRUE(list->IsDestroyed());
    EXPECT_EQ(Host().Find("App/" + objectName), nullptr);
}

TEST_F(WebRequestDownListTest, StepsAndProgressReachTheScriptsAndTheTotalEndsAtTheSizes) {
    server.Serve("/s1", "one");
    server.Serve("/s2", "second");
    Run(R"(
        log = {}
        task = FrameWork.DownloadTask()
        task.OnLuaTaskStep = function(rec) log[#log+1] = rec.fileName .. ':' .. rec.CheckbyteLenght end
        task.OnLuaTaskProcess = function(n) total = n end
        task.OnLuaTaskDone = function(t, ok) log[#log+1] = 'done ' .. tostring(ok) .. ' ' .. tostring(t == task) end
    )");
    // The native task is taken from the script's own object, so the `t == task` comparison in the
    // done callback can hold.
    auto task = Lua().DoString("return task").at(0).As<DownloadTask>();
    auto list = NewList();
    // With a parallel count of 1 the files run one after another, which fixes the order of the
    // step reports.
    list->RunTask({Entry("/s1", "one"), Entry("/s2", "second")}, task, nullptr, 1, nullptr, "");
    // Three log entries are two steps and one done.
    ASSERT_TRUE(PumpUntil([&] { return Eval("#log").AsInteger() == 3; }));
    EXPECT_EQ(Eval("log[1]").AsString(), "s1:3");
    EXPECT_EQ(Eval("log[2]").AsString(), "s2:6");
    EXPECT_EQ(Eval("log[3]").AsString(), "done true true");
    // The script overwrites `total` on each progress report, so this is the last value: 3 bytes of
    // "one" plus 6 of "second".
    EXPECT_EQ(Eval("total").AsInteger(), 9);
}

TEST_F(WebRequestDownListTest, ACheckerHitMakesNoRequestAndReportsWithinItsFrame) {
    server.Serve("/here", "already");
    server.Serve("/fetch", "fetched");
    auto checker = std::make_shared<ListChecker>();
    auto here = Entry("/here", "already");
    // The test writes no file at the save path, so the checker's answer alone decides that the
    // entry is complete.
    checker->inPlace = {here->Url};
    Log log;
    auto task = Task(log);
    auto list = NewList();
    list->RunTask({here}, task, nullptr, 2, checker, "");
    Frames(1);
    // Step and done within the first frame; no request at all.
    EXPECT_EQ(log.events, std::vector<std::string>{"done"});
    EXPECT_EQ(Sent(), 0u);
    EXPECT_EQ(checker->asked, 1);
}

TEST_F(WebRequestDownListTest, AnMd5MismatchOnEveryAttemptFailsTheListAndLeavesNoFile) {
    const std::string body = "the body the server sends";
    server.Serve("/bad", body);
    auto entry = Entry("/bad", body, false);
    Log log;
    auto task = Task(log);
    auto list = NewList();
    list->RunTask({entry}, task, nullptr, 1, nullptr, "");
    std::vector<long long> sentAt;
    size_t seen = 0;
    ASSERT_TRUE(PumpUntil([&] {
        // Notes the frame in which a rise of the request count is first seen. Two requests sent in
        // one frame would give a single note, and the size check below would then fail.
        if (Sent() > seen) {
            seen = Sent();
            sentAt.push_back(Frame());
        }
        return log.Count("done") > 0;
    }));
    EXPECT_EQ(Sent(), 10u);
    EXPECT_EQ(server.RequestCount("/bad"), 10u);
    ASSERT_EQ(sentAt.size(), 10u);
    // Retries wait: after a request seen in frame 20, the next may be seen in frame 25 but not in
    // 24.
    for (size_t i = 1; i < sentAt.size(); ++i) EXPECT_GE(sentAt[i] - sentAt[i - 1], 5) << i;
    // Ten attempts still give one failure report, not one per attempt.
    EXPECT_EQ(log.events, (std::vector<std::string>{"failed", "done"}));
    ASSERT_NE(log.failed[0], nullptr);
    EXPECT_EQ(log.failed[0]->urlPath, entry->Url);
    EXPECT_EQ(log.failed[0]->SavePath, *entry->FilePath);
    EXPECT_EQ(log.failed[0]->CheckMD5Key, *entry->MD5);
    // Neither the target nor its part file: a same-size corrupt file must not
    // pass a later size check.
    EXPECT_FALSE(Exists(*entry->FilePath));
    EXPECT_FALSE(Exists(*entry->FilePath + FrameWork::DownLoadFileTask::kPartSuffix));
}

TEST_F(WebRequestDownListTest, AFailedOrMismatchedAttemptKeepsAnEarlierFileInPlace) {
    const std::string body = "new content";
    // Only the first answer is corrupt, so the first attempt fails its MD5 check and the second
    // passes.
    server.Serve("/keep", body, HttpBehaviour{.onlyFirst = 1, .corrupt = true});
    auto entry = Entry("/keep", body);
    // An ofstream does not create missing folders, so the old file could not be written without
    // this.
    std::filesystem::create_directories(dir + "/files");
    { std::ofstream(*entry->FilePath, std::ios::binary) << "old content"; }
    Log log;
    auto list = NewList();
    std::vector<std::string> seenAtRetry;
    list->RunTask({entry}, Task(log), nullptr, 1, nullptr, "");
    ASSERT_TRUE(PumpUntil([&] {
        // Reads the file once, just after the second request is sent. By then the first attempt
        // has been judged, while the second has not yet replaced anything.
        if (Sent() == 2 && seenAtRetry.empty()) seenAtRetry.push_back(ReadFile(*entry->FilePath));
        return log.Count("done") > 0;
    }));
    // The corrupt first body never replaced the old file; the good second did.
    EXPECT_EQ(seenAtRetry, std::vector<std::string>{"old content"});
    EXPECT_EQ(log.events, std::vector<std::string>{"done"});
    EXPECT_EQ(ReadFile(*entry->FilePath), body);
}

TEST_F(WebRequestDownListTest, AnEntryWhoseRequestCannotBeMadeUsesItsAttemptsAndEnds) {
    // Each attempt fails inside its first step; the attempts are still
    // counted, so the list ends instead of retrying without end.
    auto entry = std::make_shared<DownloadInfoFile>("ftp://127.0.0.1/x.bndl", dir + "/files/x.bndl");
    entry->MD5 = std::string(32, '0');
    Log log;
    auto list = NewList();
    list->RunTask({entry}, Task(log), nullptr, 1, nullptr, "");
    // One frame is enough for all attempts, unlike the mismatch case, where the retries are spread
    // over frames.
    Frames(1);
    EXPECT_EQ(log.events, (std::vector<std::string>{"failed", "done"}));
    EXPECT_EQ(Sent(), 0u);
    // At least one error per attempt, with the same ten attempts a file gets after MD5 mismatches.
    EXPECT_GE(driver->CountLogs(host::LogType::Error), 10u);
}

TEST_F(WebRequestDownListTest, ABodyThatAlwaysFailsMakesTwentyTwoAttemptsThenFailsWithoutData) {
    server.Serve("/nobody", "", HttpBehaviour{.status = 500});
    auto entry = std::make_shared<DownloadInfo>(server.Url("/nobody"));
    Log log;
    auto task = Task(log);
    auto list = NewList();
    // This overload takes a single body kept in memory instead of a list of files, and it has its
    // own attempt limit: 22 against 10 for a file.
    list->RunTask(entry, task);
    EXPECT_EQ(task->Downloader(), nullptr);  // a single body is not given to the task
    EXPECT_EQ(list->TaskName(), "url");
    ASSERT_TRUE(PumpUntil([&] { return log.Count("done") > 0; }));
    EXPECT_EQ(server.RequestCount("/nobody"), 22u);
    EXPECT_EQ(log.events, (std::vector<std::string>{"failed", "done"}));
    ASSERT_NE(log.failed[0], nullptr);
    EXPECT_FALSE(log.failed[0]->Data.has_value());
}

TEST_F(WebRequestDownListTest, CancelStopAndResumeThroughTheHandle) {
    for (int i = 0; i < 8; ++i)
        server.Serve("/p" + std::to_string(i), std::string(8000, 'p'),
                     HttpBehaviour{.trickleBytes = 1000, .trickleDelayMs = 15});
    // Builds fresh entries per call, so the blocks below do not share entry objects.
    auto entries = [&] {
        WebRequestDownList::FileEntries e;
        for (int i = 0; i < 8; ++i) e.push_back(Entry("/p" + std::to_string(i), std::string(8000, 'p')));
        return e;
    };

    // Stop while four run: they finish and report, nothing new starts.
    {
        Log log;
        int steps = 0;
        auto task = Task(log);
        auto handle = std::make_shared<PathDownloadHandler>();
        auto list = NewList();
        list->RunTask(entries(), task, handle, 4, nullptr, "");
        Frames(1);
        ASSERT_EQ(Sent(), 4u);
        handle->Stop();
        // Files already running are not broken off by Stop; the count falls to 0 as they finish.
        ASSERT_TRUE(PumpUntil([&] { return list->RunningCount() == 0; }));
        // Files neither waiting nor running are finished: 8 - 4 - 0 = 4.
        steps = static_cast<int>(8 - list->WaitingCount() - list->RunningCount());
        EXPECT_EQ(steps, 4);
        // Gives a waiting file time to start, so that the unchanged count below means something.
        Frames(30);
        EXPECT_EQ(Sent(), 4u);
        EXPECT_EQ(list->WaitingCount(), 4u);
        // Stops are not counted: after two of them a single Resume lets the remaining four files
        // run.
        handle->Stop();
        handle->Resume();
        ASSERT_TRUE(PumpUntil([&] { return log.Count("done") > 0; }));
        EXPECT_EQ(Sent(), 8u);
        EXPECT_EQ(log.events, std::vector<std::string>{"done"});
        // After the end the handle does nothing.
        handle->Cancel();
        EXPECT_EQ(log.events, std::vector<std::string>{"done"});
    }
    // Sent() counts these records, so the next block starts again from zero.
    Host().Records().Clear();

    // Cancel: failed(null), then done(false), once.
    {
        Log log;
        auto handle = std::make_shared<PathDownloadHandler>();
        auto list = NewList();
        list->RunTask(entries(), Task(log), handle, 2, nullptr, "");
        Frames(2);
        // The reports come inside Cancel itself, as no frame is pumped before the log is checked.
        // The second call adds nothing.
        handle->Cancel();
        handle->Cancel();
        EXPECT_EQ(log.events, (std::vector<std::string>{"failed", "done"}));
        // Null because a cancel ends the whole list and concerns no single file.
        EXPECT_EQ(log.failed[0], nullptr);
        // Requests that were under way get time to finish here, and must not add a late report.
        Frames(60);
        EXPECT_EQ(log.events, (std::vector<std::string>{"failed", "done"}));
        EXPECT_TRUE(list->IsDestroyed());
        // At most the two parallel requests went out; the other six entries never started.
        EXPECT_LE(Sent(), 2u);
    }

    Host().Records().Clear();

    // A parallel count of 0 starts nothing until cancelled; an empty list is done at once.
    {
        Log log;
        auto handle = std::make_shared<PathDownloadHandler>();
        auto list = NewList();
        list->RunTask(entries(), Task(log), handle, 0, nullptr, "");
        Frames(10);
        EXPECT_EQ(Sent(), 0u);
        EXPECT_TRUE(log.events.empty());
        handle->Cancel();
        EXPECT_EQ(log.events, (std::vector<std::string>{"failed", "done"}));

        Log empty;
        // No frame is pumped for this list, so its "done" comes from inside RunTask.
        NewList()->RunTask({}, Task(empty), nullptr, 4, nullptr, "");
        EXPECT_EQ(empty.events, std::vector<std::string>{"done"});
    }
}

TEST_F(WebRequestDownListTest, DisposingTheTaskEndsTheListWithoutAReport) {
    // 50 pieces with 20 ms pauses take about a second, so the download is still under way when the
    // task is disposed three frames in.
    server.Serve("/long", std::string(50000, 'l'), HttpBehaviour{.trickleBytes = 1000, .trickleDelayMs = 20});
    Log log;
    auto task = Task(log);
    auto list = NewList();
    list->RunTask({Entry("/long", std::string(50000, 'l'))}, task, nullptr, 1, nullptr, "");
    Frames(3);
    task->Dispose();
    EXPECT_EQ(task->Downloader(), nullptr);
    Frames(30);
    EXPECT_TRUE(log.events.empty());
    EXPECT_TRUE(list->IsDestroyed());
    // Once the list is gone, Dispose only forgets the script references.
    task->Dispose();
}

TEST_F(WebRequestDownListTest, ATaskObjectOutlivesASceneSwitchAndGoesAfterItsEnd) {
    Host().RegisterScene("Other", {{"objects", {{{"name", "OtherRoot"}}}}});
    server.Serve("/slow", std::string(30000, 'w'), HttpBehaviour{.trickleBytes = 3000, .trickleDelayMs = 30});
    Log log;
    auto list = NewList();
    // Holds the object itself, so its state can still be asked after the host has destroyed it.
    auto object = list->ObjectPtr();
    // Ten pieces with 30 ms pauses keep the download running across the scene switch.
    list->RunTask({Entry("/slow", std::string(30000, 'w'))}, Task(log), nullptr, 1, nullptr, "");
    Frames(2);
    ASSERT_TRUE(Host().LoadScene("Other"));
    Frames(2);
    // The object hangs below the centre's "App" object, which the fixture marks to survive scene
    // loads.
    EXPECT_FALSE(object->IsDestroyed());
    ASSERT_TRUE(PumpUntil([&] { return log.Count("done") > 0; }));
    EXPECT_EQ(log.events, std::vector<std::string>{"done"});
    Frames(1);
    EXPECT_TRUE(object->IsDestroyed());
}

TEST_F(WebRequestDownListTest, ASelfSignedServerIsRejectedAndTheTestAuthorityFromTheSettingAccepted) {
    const auto& certificates = testsupport::TestCertificates::Get();
    // A second server with a certificate; the fixture's own server is plain and plays no part
    // here.
    LoopbackHttpServer tls(certificates);
    tls.Serve("/secure", "over tls");
    for (bool trusted : {false, true}) {
        SCOPED_TRACE(trusted ? "test authority set" : "no authority");
        // A static setting, not tied to a list, so it is put in place before the round's request
        // is made. Server and URL stay the same, which leaves the authority as the only difference
        // between the rounds.
        host::WebRequest::SetCaCertificateFile(trusted ? certificates.caFile : "");
        auto entry = std::make_shared<DownloadInfo>(tls.Url("/secure"));
        Log log;
        NewList()->RunTask(entry, Task(log));
        ASSERT_TRUE(PumpUntil([&] { return log.Count("done") > 0; }));
        EXPECT_EQ(log.events,
                  (trusted ? std::vector<std::string>{"done"} : std::vector<std::string>{"failed", "done"}));
        // A single body arrives in the entry's Data, and a rejected connection leaves nothing
        // there.
        EXPECT_EQ(entry->Data, trusted ? "over tls" : "");
    }
}

}  // namespace
}  // namespace updatetest
