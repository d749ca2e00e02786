#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "update/DownFileInfo.h"
#include "update/TaskCallbackHolder.h"

namespace FrameWork::HttpDownLoad {

// The scripts' task over the thread HTTP download centre: numbers a list of
// records, gives each the task's own per-record callbacks, queues them at
// the centre's Instance, and reports step, progress, the first failure and
// done through its TaskCallbackHolder. Main thread only. Make it with
// std::make_shared: the records reach it through a weak reference.
//
// Without a centre nothing can run: a start with records logs an error and
// makes one failed report with the first record, and never reports done.
class ThreadHttpDownTask : public TaskCallbackHolder,
                           public std::enable_shared_from_this<ThreadHttpDownTask> {
public:
    using RecordList = std::vector<DownFileInfoPtr>;
    using ListPtr = std::shared_ptr<RecordList>;

    // The next record id.
    static inline uint64_t GTASKID = 0;

    ThreadHttpDownTask();

    using TaskCallbackHolder::OnTaskDone;
    using TaskCallbackHolder::OnTaskFailed;
    using TaskCallbackHolder::OnTaskProcess;
    using TaskCallbackHolder::OnTaskStep;

    // For the scripts; nothing here reads it.
    bool _delete = false;
    // Unset after Clear; a cleared task cannot start again.
    ListPtr DownLoadingList;
    ListPtr ErroList;
    ListPtr CompleteList;

    // An empty list reports done at once. Raises std::logic_error on a
    // cleared task.
    void StartLoad(const RecordList& infos);
    // A null record reports done at once.
    void StartLoad(const DownFileInfoPtr& info);
    void OnCenterErrorEvent(const DownFileInfoPtr& info, const std::string& message);
    void OnCenterProcessEvent(const DownFileInfoPtr& info, uint32_t current, uint32_t total);
    void OnCenterCompleteEvent(const DownFileInfoPtr& info);
    // Stops the task's records at the centre, forgets every callback and
    // unsets the lists.
    void Clear();
    void Dispose() { Clear(); }

private:
    void Queue(const DownFileInfoPtr& info);
    bool CenterMissing(const DownFileInfoPtr& first);
    // The scripts' done function gets the task.
    void ReportDone();
    void RequireLists() const;
};

using ThreadHttpDownTaskPtr = std::shared_ptr<ThreadHttpDownTask>;

}  // namespace FrameWork::HttpDownLoad
