/*
 * Follows a batch of records through ThreadHttpDownLoadCenter and turns the centre's events for
 * single records into the task's own step, progress, failure and done reports. StartLoad lists a
 * record, gives it an id and callbacks, and passes it to the centre, whose InUpdate later brings
 * the events back. Done is decided by comparing the sizes of CompleteList and DownLoadingList.
 * Clear drops the lists, and without them events are ignored and StartLoad throws.
 */
#include "update/ThreadHttpDownTask.h"

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/LMDebuger.h"
#include "platform/lua/Value.h"
#include "update/ThreadHttpDownLoadCenter.h"

namespace FrameWork::HttpDownLoad {

ThreadHttpDownTask::ThreadHttpDownTask()
    : DownLoadingList(std::make_shared<RecordList>()),
      ErroList(std::make_shared<RecordList>()),
      CompleteList(std::make_shared<RecordList>()) {}

void ThreadHttpDownTask::RequireLists() const {
    if (!DownLoadingList || !ErroList || !CompleteList)
        throw std::logic_error("Failed to start a thread HTTP download task: it was cleared.");
}

// Without a centre the start counts as a failure of the first record alone: it joins ErroList and
// is reported, and nothing is queued.
bool ThreadHttpDownTask::CenterMissing(const DownFileInfoPtr& first) {
    if (ThreadHttpDownLoadCenter::Instance()) return false;
    LMDebuger::LogError("Failed to start the thread HTTP downloads of " + first->ToString() +
                        ": there is no download centre.");
    ErroList->push_back(first);
    ReportFailed(first);
    return true;
}

void ThreadHttpDownTask::Queue(const DownFileInfoPtr& info) {
    DownLoadingList->push_back(info);
    // The centre's StopDown finds records by this id, so it is set before the record is handed
    // over.
    info->taskID = GTASKID++;
    // The task holds the record through its list, so a shared pointer in the callbacks would form
    // a cycle. Once the task is gone, the events do nothing.
    std::weak_ptr<ThreadHttpDownTask> weak = weak_from_this();
    info->errorFun = [weak](const DownFileInfoPtr& record, const std::string& message) {
        if (auto task = weak.lock()) task->OnCenterErrorEvent(record, message);
    };
    info->progressFun = [weak](const DownFileInfoPtr& record, uint32_t current, uint32_t total) {
        if (auto task = weak.lock()) task->OnCenterProcessEvent(record, current, total);
    };
    info->completeFun = [weak](const DownFileInfoPtr& record) {
        if (auto task = weak.lock()) task->OnCenterCompleteEvent(record);
    };
}

void ThreadHttpDownTask::StartLoad(const RecordList& infos) {
    RequireLists();
    if (infos.empty()) {
        ReportDone();
        return;
    }
    if (CenterMissing(infos.front())) return;
    DownLoadingList->reserve(infos.size());
    ReportProcess(0, "download progress");
    // Completions are delivered by InUpdate on the main thread, so none can arrive before the loop
    // has listed the whole batch. Null entries are not listed and do not count towards completion.
    for (const auto& info : infos) {
        if (!info) continue;
        Queue(info);
        ThreadHttpDownLoadCenter::Instance()->DownloadAsync(info);
    }
}

void ThreadHttpDownTask::StartLoad(const DownFileInfoPtr& info) {
    RequireLists();
    if (!info) {
        ReportDone();
        return;
    }
    if (CenterMissing(info)) return;
    Queue(info);
    ReportProcess(0, "download progress");
    ThreadHttpDownLoadCenter::Instance()->DownloadAsync(info);
}

void ThreadHttpDownTask::OnCenterErrorEvent(const DownFileInfoPtr& info, const std::string& /*message*/) {
    if (!ErroList) return;
    ErroList->push_back(info);
    // Later failures are only collected: three failing records give one failure report and an
    // ErroList of three.
    if (ErroList->size() == 1) ReportFailed(info);
}

void ThreadHttpDownTask::OnCenterProcessEvent(const DownFileInfoPtr& /*info*/, uint32_t /*current*/,
                                              uint32_t /*total*/) {
    if (!DownLoadingList) return;
    // The sum covers finished records as well as running ones, so counts of 100 and 250 report
    // 350. It is 64 bits wide because several 32-bit counts can exceed 32 bits together.
    uint64_t sum = 0;
    // Workers still write the counts of the records in flight.
    for (const auto& record : *DownLoadingList) sum += std::atomic_ref<uint32_t>(record->byteLenth).load();
    ReportProcess(sum, "download progress");
}

void ThreadHttpDownTask::OnCenterCompleteEvent(const DownFileInfoPtr& info) {
    if (!CompleteList || !DownLoadingList) return;
    CompleteList->push_back(info);
    ReportStep(info);
    // With three records listed, the third completion makes the sizes equal. A failed record is
    // not added to CompleteList, so two completions and one failure bring no done report.
    if (CompleteList->size() == DownLoadingList->size()) {
        DownLoadingList->clear();
        ReportDone();
    }
}

// The centre is told first, while the list still names the records to silence. A second call finds
// null lists and merely clears the callbacks again.
void ThreadHttpDownTask::Clear() {
    if (DownLoadingList && !DownLoadingList->empty()) {
        if (auto* center = ThreadHttpDownLoadCenter::Instance())
            center->StopDown(*DownLoadingList);
        else
            LMDebuger::LogError(
                "Failed to stop the thread HTTP downloads of a task: there is no download centre.");
    }
    ClearCallbacks();
    if (DownLoadingList)
        for (const auto& record : *DownLoadingList) {
            record->errorFun = nullptr;
            record->progressFun = nullptr;
            record->completeFun = nullptr;
        }
    DownLoadingList.reset();
    ErroList.reset();
    CompleteList.reset();
}

void ThreadHttpDownTask::ReportDone() {
    // The scripts receive the task itself. The lambda runs only when a script done function is
    // set, so shared_from_this is not needed otherwise.
    TaskCallbackHolder::ReportDone(
        [&] { return std::vector<luab::Value>{luab::Value::Object(shared_from_this())}; });
}

}  // namespace FrameWork::HttpDownLoad
