/*
 * Checks the bridge between native download tasks and the scripts. The first test hangs script
 * functions and native callbacks on one task, raises its events from C++ and compares two logs:
 * the script's, read back with Eval, and the native one. The second test reads the defaults of a
 * new record through the script and converts a download entry into a record. Script state carries
 * over between the Run calls of a test, so the second script still sees the same task.
 */
#include "WebRequestFixture.h"
#include "update/DownloadInfoFile.h"
#include "update/DownloadTask.h"

namespace updatetest {
namespace {

class DownloadTaskScriptTest : public WebRequestFixture {};

TEST_F(DownloadTaskScriptTest, ReportsReachNativeThenScriptWithOrWithoutTheTarget) {
    // Without a target the done function receives exactly two arguments, the task and the state,
    // which is why it logs #a and compares a[1] with task. The format %.0f prints the large byte
    // count without exponent or fraction.
    Run(R"(
        log = {}
        task = FrameWork.DownloadTask()
        task.OnLuaTaskDone = function(...) local a = {...} log[#log+1] = 'done ' .. #a .. ' ' .. tostring(a[1] == task) .. ' ' .. tostring(a[2]) end
        task.OnLuaTaskStep = function(rec) log[#log+1] = 'step ' .. rec.urlPath end
        task.OnLuaTaskFailed = function(rec) log[#log+1] = 'failed ' .. tostring(rec) end
        task.OnLuaTaskProcess = function(n) log[#log+1] = 'bytes ' .. string.format('%.0f', n) end
    )");
    auto task = Eval("task").As<FrameWork::DownloadTask>();
    std::vector<std::string> native;
    task->SetOnTaskDone([&] { native.push_back("done"); });
    task->SetOnTaskFailed(
        [&](const FrameWork::DownFileInfoPtr& r) { native.push_back(r ? "failed record" : "failed null"); });

    auto record = std::make_shared<FrameWork::DownFileInfo>();
    record->urlPath = "http://x/a";
    task->InternalOnTaskStep(record);
    // A null record reaches the script as nil and the native callback as a null pointer.
    task->InternalOnTaskFailed(nullptr);
    task->InternalOnTaskDone(false);
    task->InternalOnTaskProcess(4294967295ULL);
    // One past 32 bits raises before the script sees it.
    EXPECT_THROW(task->InternalOnTaskProcess(4294967296ULL), std::overflow_error);
    // Four entries for five calls: the call that threw left none.
    EXPECT_EQ(Eval("#log").AsInteger(), 4);
    EXPECT_EQ(Eval("log[1]").AsString(), "step http://x/a");
    EXPECT_EQ(Eval("log[2]").AsString(), "failed nil");
    EXPECT_EQ(Eval("log[3]").AsString(), "done 2 true false");
    EXPECT_EQ(Eval("log[4]").AsString(), "bytes 4294967295");
    // The native done callback ran for the outcome and cannot tell it.
    EXPECT_EQ(native, (std::vector<std::string>{"failed null", "done"}));

    // With a target: f(target, task, state).
    Run(R"(
        log = {}
        task.LuaTarget = {id = 'T'}
        task.OnLuaTaskDone = function(t, tk, ok) log[#log+1] = t.id .. ' ' .. tostring(tk == task) .. ' ' .. tostring(ok) end
        task:InternalOnTaskDone(true)
        ok, err = pcall(function() task:InternalOnTaskProcess(4294967296) end)
    )");
    EXPECT_EQ(Eval("log[1]").AsString(), "T true true");
    // The overflow crosses into the script as an error that pcall catches.
    EXPECT_FALSE(Eval("ok").AsBool());

    // Clear forgets the script side only; Dispose without a list is Clear.
    task->Clear();
    EXPECT_FALSE(task->LuaTarget.IsPresent());
    EXPECT_FALSE(task->OnLuaTaskDone.IsPresent());
    task->InternalOnTaskDone(true);
    EXPECT_EQ(native.back(), "done");
    task->Dispose();
}

TEST_F(DownloadTaskScriptTest, ANewRecordHasItsDefaultsAndAnEntryBecomesARecord) {
    Run("r = FrameWork.DownFileInfo()");
    EXPECT_TRUE(Eval("r.overWriteDownLoad").AsBool());
    EXPECT_EQ(Eval("r.downLoadType").AsInteger(), 0);
    EXPECT_TRUE(Eval("r.downLoadType == FrameWork.DownFileInfo.DownLoadType.DownFile").AsBool());
    EXPECT_EQ(Eval("r.CheckbyteLenght").AsInteger(), 0);
    EXPECT_TRUE(
        Eval("r.urlPath == '' and r.fileName == '' and r.SavePath == '' and r.CheckMD5Key == ''").AsBool());
    EXPECT_TRUE(Eval("r.Data == nil and r.isDelete == false and r.byteLenth == 0").AsBool());
    Run("r.urlPath = 'http://h/a' r.byteLenth = 12 r.CheckMD5Key = 'ab'");
    EXPECT_EQ(Eval("r:ToString()").AsString(), "url:http://h/a|Size:12|MD5:ab");

    FrameWork::HttpDownLoad::DownloadInfoFile entry("http://h/b.bndl", "/save/b.bndl");
    entry.TrimmedPath = "b.bndl";
    entry.MD5 = std::string(32, 'c');
    // 4294967296 + 5 becomes 5, as CheckbyteLenght shows below; byteLenth is not filled from the
    // entry and stays 0.
    entry.ContentLength = (1ULL << 32) + 5;  // cut to 32 bits
    auto record = FrameWork::DownFileInfo::FromEntry(entry);
    EXPECT_EQ(record->urlPath, "http://h/b.bndl");
    EXPECT_EQ(record->fileName, "b.bndl");
    EXPECT_EQ(record->SavePath, "/save/b.bndl");
    EXPECT_EQ(record->CheckMD5Key, std::string(32, 'c'));
    EXPECT_EQ(record->CheckbyteLenght, 5);
    EXPECT_EQ(record->byteLenth, 0u);
    EXPECT_TRUE(record->overWriteDownLoad);
}

}  // namespace
}  // namespace updatetest
