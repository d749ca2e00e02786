/*
 * Runs BaseLoaderCenter and the file loader from WebLoaderFactory against a loopback HTTP server
 * and checks the order and number of their reports. A test tells the server what to answer,
 * attaches callbacks, starts a load and pumps frames until the expected report arrives. Records
 * leave the caller's list for a limited number of running slots; they end in LoadedDatas with a
 * step report or, once their attempts are used up, in ErrorDatas with a failed report. Callbacks
 * have to be attached before StartLoad, because an empty list reports done inside the call.
 */
#include <algorithm>

#include "WebRequestFixture.h"
#include "update/BaseLoaderCenter.h"
#include "update/WebFileDownLoader.h"
#include "update/WebLoaderFactory.h"

namespace updatetest {
namespace {

using FrameWork::BaseLoaderCenter;
using FrameWork::DownFileInfo;
using FrameWork::DownFileInfoPtr;

class LoaderCenterTest : public WebRequestFixture {
protected:
    // The bytes argument is the announced size, which feeds FileByteSize. It need not match the
    // body: the first test announces 10 for bodies of 6 bytes.
    DownFileInfoPtr Record(const std::string& path, uint32_t bytes = 0) {
        auto r = std::make_shared<DownFileInfo>();
        r->urlPath = server.Url(path);
        r->downLoadType = DownFileInfo::DownLoadType::DownData;
        r->byteLenth = bytes;
        return r;
    }

    // What the centre reported, in order.
    struct Reports {
        std::vector<std::string> events;
        // Holds, for each step report, how many requests had gone out by then, which shows whether
        // the report or the next request came first.
        std::vector<size_t> sentAtStep;
        int Count(const std::string& e) const {
            return static_cast<int>(std::count(events.begin(), events.end(), e));
        }
    };
    // The callbacks keep a reference to r, so r must stay alive while the centre can still report.
    // OnTaskProcess is left free for tests that watch the byte totals.
    void Watch(BaseLoaderCenter& c, Reports& r) {
        c.OnTaskDone = [&r] { r.events.push_back("done"); };
        c.OnTaskStep = [this, &r](const DownFileInfoPtr&) {
            r.events.push_back("step");
            r.sentAtStep.push_back(Sent());
        };
        c.OnTaskFailed = [&r](const DownFileInfoPtr&) { r.events.push_back("failed"); };
    }
};

TEST_F(LoaderCenterTest, SevenRecordsRunFiveAtATimeInListOrderThenOneDone) {
    auto list = std::make_shared<BaseLoaderCenter::RecordList>();
    for (int i = 0; i < 7; ++i) {
        server.Serve("/f" + std::to_string(i), "body " + std::to_string(i));
        list->push_back(Record("/f" + std::to_string(i), 10));
    }
    auto c = BaseLoaderCenter::GetLoader();
    EXPECT_EQ(c->Object()->Name(), "File Loader");
    Reports r;
    Watch(*c, r);
    c->StartLoad(list);
    // Five requests went out inside the call, in list order; two wait.
    ASSERT_EQ(Sent(), 5u);
    const auto sent = Host().Records().OfKind("webrequest");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(sent[i].detail, server.Url("/f" + std::to_string(i)));
    // StartLoad takes records out of the caller's own list: seven less the five running leaves
    // two. FileCount still gives all seven, and FileByteSize adds up the announced sizes, 7 times
    // 10.
    EXPECT_EQ(list->size(), 2u);
    EXPECT_EQ(c->FileCount(), 7);
    EXPECT_EQ(c->FileByteSize(), 70u);

    ASSERT_TRUE(PumpUntil([&] { return r.Count("done") > 0; }));
    // The extra frames give a second "done" or a stray step the chance to show up in the events
    // compared below.
    Frames(5);
    // Each step is reported before its slot is filled: the sixth went out
    // right after the first step report, the seventh after the second.
    EXPECT_EQ(r.sentAtStep, (std::vector<size_t>{5, 6, 7, 7, 7, 7, 7}));
    EXPECT_EQ(r.events,
              (std::vector<std::string>{"step", "step", "step", "step", "step", "step", "step", "done"}));
    EXPECT_EQ(c->DownedFileCount(), 7);
    EXPECT_EQ(c->LoadedDatas().size(), 7u);
    for (int i = 0; i < 7; ++i) {
        // Looked up by URL, because requests that run side by side may finish in a different order
        // from the list.
        auto it = std::find_if(c->LoadedDatas().begin(), c->LoadedDatas().end(), [&](const auto& rec) {
            return rec->urlPath == server.Url("/f" + std::to_string(i));
        });
        ASSERT_NE(it, c->LoadedDatas().end());
        EXPECT_EQ((*it)->Data, "body " + std::to_string(i));
    }
    // Bytes as they arrived: the seven bodies.
    EXPECT_EQ(c->DownedFileByteSize(), 7u * 6u);

    // A second load on the same centre adds to the total size.
    c->StartLoad(
        std::make_shared<BaseLoaderCenter::RecordList>(BaseLoaderCenter::RecordList{Record("/f0", 50)}));
    // The 70 bytes of the first load stay in the sum: 70 plus 50.
    EXPECT_EQ(c->FileByteSize(), 120u);
    ASSERT_TRUE(PumpUntil([&] { return r.Count("done") == 2; }));
}

TEST_F(LoaderCenterTest, ARecordThatAlwaysFailsMakesItsAttemptsThenOneFailedReportAndNoDone) {
    server.Serve("/missing", "", testsupport::HttpBehaviour{.status = 404});
    // The connection closes after 50000 of 200000 bytes, so an attempt brings in data before it
    // fails. That gives the zero byte count below something to prove.
    server.Serve("/cut", std::string(200000, 'c'), testsupport::HttpBehaviour{.closeAfter = 50000});
    struct Case {
        std::string path;
        int tryTime;
        size_t attempts;
    };
    // TryTime counts the retries after the first attempt: 30 makes 31 requests, 0 makes 1 and 2
    // makes 3.
    for (const Case& k : {Case{"/missing", 30, 31}, Case{"/missing", 0, 1}, Case{"/cut", 2, 3}}) {
        SCOPED_TRACE(k.path + " TryTime " + std::to_string(k.tryTime));
        // Two cases ask for "/missing", so the log is cleared to count the requests of one case
        // alone.
        server.ClearLog();
        auto c = BaseLoaderCenter::GetLoader();
        c->SetTryTime(k.tryTime);
        Reports r;
        Watch(*c, r);
        std::vector<uint64_t> totals;
        c->OnTaskProcess = [&](uint64_t total) { totals.push_back(total); };
        auto record = c->StartLoad(server.Url(k.path));
        ASSERT_TRUE(PumpUntil([&] { return r.Count("failed") > 0; }));
        // Another attempt or a late "done" would turn up in these frames, after the failed report.
        Frames(20);
        EXPECT_EQ(server.RequestCount(k.path), k.attempts);
        EXPECT_EQ(r.events, (std::vector<std::string>{"failed"}));
        EXPECT_EQ(c->ErrorDatas(), (BaseLoaderCenter::RecordList{record}));
        // The failed attempts' bytes were taken back.
        EXPECT_EQ(c->DownedFileByteSize(), 0u);
        EXPECT_FALSE(record->Data.has_value());
        // The callbacks refer to r, which goes out of scope at the end of this pass, so the centre
        // is silenced first.
        c->Dispose();
    }
}

TEST_F(LoaderCenterTest, AnEmptyLoadIsDoneInsideTheCallAndTheSameListAgainIsEmpty) {
    server.Serve("/a", "a");
    auto c = BaseLoaderCenter::GetLoader();
    Reports r;
    Watch(*c, r);
    c->StartLoad(std::make_shared<BaseLoaderCenter::RecordList>());
    // No frame is pumped before this check, so the report must have come from within StartLoad.
    EXPECT_EQ(r.events, (std::vector<std::string>{"done"}));
    // A null list is refused with an exception, unlike an empty one, which is a finished load.
    EXPECT_THROW(c->StartLoad(BaseLoaderCenter::RecordListPtr()), std::invalid_argument);

    auto list = std::make_shared<BaseLoaderCenter::RecordList>(BaseLoaderCenter::RecordList{Record("/a")});
    c->StartLoad(list);
    c->StartLoad(list);  // emptied first: nothing to load
    // One "done" is from the empty list above and the other from the emptied list, which reports
    // without waiting for "/a". The step of "/a" is awaited separately below.
    EXPECT_EQ(r.Count("done"), 2);
    ASSERT_TRUE(PumpUntil([&] { return r.Count("step") == 1; }));
}

TEST_F(LoaderCenterTest, DisposeDuringALoadSilencesEveryReport) {
    // Twenty pieces of 1000 bytes, 20 ms apart, take about 400 ms, so that Dispose can come in the
    // middle of the body.
    server.Serve("/slow", std::string(20000, 's'),
                 testsupport::HttpBehaviour{.trickleBytes = 1000, .trickleDelayMs = 20});
    auto c = BaseLoaderCenter::GetLoader();
    Reports r;
    Watch(*c, r);
    int progress = 0;
    c->OnTaskProcess = [&](uint64_t) { ++progress; };
    c->StartLoad(server.Url("/slow"));
    Frames(2);
    // Progress may already have been reported before Dispose, so the later count is compared with
    // this one and not with zero.
    const int before = progress;
    c->Dispose();
    Frames(40);
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(progress, before);
    EXPECT_TRUE(c->IsDestroyed());
}

TEST_F(LoaderCenterTest, FileLoaderMovesTheBodyIntoPlaceOnlyOnSuccess) {
    const std::string body = testsupport::LoopbackHttpServer::RandomBody(30000, 3);
    server.Serve("/file", body);
    server.Serve("/gone", "", testsupport::HttpBehaviour{.status = 404});
    struct Case {
        std::string path;
        int32_t checkLength;
        bool ok;
    };
    int n = 0;
    for (const Case& k : {Case{"/file", 30000, true}, Case{"/file", 0, true}, Case{"/gone", 100, false}}) {
        SCOPED_TRACE(k.path + " " + std::to_string(k.checkLength));
        // The counter gives each case its own target, so a file left by one case cannot make the
        // next one pass.
        const std::string target = dir + "/sub" + std::to_string(n++) + ".bin";
        std::filesystem::create_directories(dir);
        auto record = std::make_shared<DownFileInfo>();
        record->urlPath = server.Url(k.path);
        record->CheckbyteLenght = k.checkLength;
        // Written the other way round, it lands at the same place.
        std::string backslashed = target;
        std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
        record->SavePath = backslashed;
        auto loader = FrameWork::WebLoaderFactory::GetFileLoader(record);
        // The factory's return type does not show which loader it picked, so the cast checks that
        // it is the one that writes to a file.
        ASSERT_NE(std::dynamic_pointer_cast<FrameWork::WebFileDownLoader>(loader), nullptr);
        bool finished = false, failed = false;
        std::vector<int64_t> deltas;
        loader->OnFinishDelegate = [&](FrameWork::WebDownLoader&) { finished = true; };
        loader->OnErrorDelegate = [&](FrameWork::WebDownLoader&) { failed = true; };
        loader->OnProcessDelegate = [&](FrameWork::WebDownLoader&, int64_t d) { deltas.push_back(d); };
        // The centre serves here only as a component that can run the loader's routine; no list is
        // given to it.
        auto owner = Host().CreateObject("owner")->AddComponent<BaseLoaderCenter>();
        owner->StartRoutine(loader->StartLoader());
        ASSERT_TRUE(PumpUntil([&] { return finished || failed; }));
        EXPECT_EQ(finished, k.ok);
        // No part file may stay beside the target, whether the load succeeded or failed.
        EXPECT_FALSE(Exists(target + FrameWork::WebFileDownLoader::kPartSuffix));
        EXPECT_EQ(Exists(target), k.ok);
        if (k.ok) {
            EXPECT_EQ(ReadFile(target), body);
        }
        // The body goes to disk, so the record's Data stays unset even on success.
        EXPECT_FALSE(record->Data.has_value());
        int64_t sum = 0;
        for (auto d : deltas) sum += d;
        if (k.ok) {
            // Progress adds up to the check length, not to the bytes received: with a check length
            // of 0 the sum is 0 although 30000 bytes arrive.
            EXPECT_EQ(sum, k.checkLength);
        }
        if (k.checkLength == 0) {
            // A sum of 0 could hide steps that cancel each other out, so each delta is checked as
            // well.
            EXPECT_TRUE(std::all_of(deltas.begin(), deltas.end(), [](int64_t d) { return d == 0; }));
        }
        loader->Dispose();
    }
}

TEST_F(LoaderCenterTest, TheScriptsDriveACentreAndGetTheirReportsWithTheTarget) {
    server.Serve("/t", "hello");
    // The script's variables are globals on purpose: the Eval calls below read log, last and c
    // after the callbacks have run.
    Run(R"(
        log = {}
        target = {}
        c = FrameWork.BaseLoaderCenter.GetLoader()
        c.LuaTarget = target
        c.OnLuaTaskStep = function(self, rec) log[#log+1] = 'step ' .. tostring(self == target) .. ' ' .. rec.Data end
        c.OnLuaTaskDone = function(self, centre) log[#log+1] = 'done ' .. tostring(centre:Equals(c)) end
        c.OnLuaTaskProcess = function(self, n) last = n end
        rec = c:StartLoad(')" +
        server.Url("/t") + R"(')
    )");
    ASSERT_TRUE(PumpUntil([&] { return Eval("#log").AsInteger() == 2; }));
    EXPECT_EQ(Eval("log[1]").AsString(), "step true hello");
    EXPECT_EQ(Eval("log[2]").AsString(), "done true");
    // "hello" has 5 bytes, and the last progress report carries that total.
    EXPECT_EQ(Eval("last").AsInteger(), 5);
    EXPECT_EQ(Eval("c.DownedFileCount").AsInteger(), 1);
    // The script does not set TryTime, so this is the value a centre starts with.
    EXPECT_EQ(Eval("c.TryTime").AsInteger(), 30);
    Run("c:Dispose()");
}

}  // namespace
}  // namespace updatetest
