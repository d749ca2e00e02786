#pragma once
#include <cstdint>
#include <memory>

#include "update/DownFileInfo.h"
#include "update/TaskCallbackHolder.h"

namespace FrameWork {

class IPathDownloadHandlerTask;

// A callback holder between a downloader and the code waiting for it (see
// TaskCallbackHolder); its native callbacks are reached through accessors.
class DownloadTask : public TaskCallbackHolder, public std::enable_shared_from_this<DownloadTask> {
public:
    DownloadTask() = default;

    const OnTaskDoneCallBack& OnTaskDone() const { return TaskCallbackHolder::OnTaskDone; }
    void SetOnTaskDone(OnTaskDoneCallBack cb) { TaskCallbackHolder::OnTaskDone = std::move(cb); }
    const OnTaskStepCallBack& OnTaskStep() const { return TaskCallbackHolder::OnTaskStep; }
    const OnTaskFailedCallBack& OnTaskFailed() const { return TaskCallbackHolder::OnTaskFailed; }
    void SetOnTaskFailed(OnTaskFailedCallBack cb) { TaskCallbackHolder::OnTaskFailed = std::move(cb); }
    const OnTaskProcessCallBack& OnTaskProcess() const { return TaskCallbackHolder::OnTaskProcess; }

    // The list ended: true when every file arrived.
    void InternalOnTaskDone(bool state);
    // One file arrived.
    void InternalOnTaskStep(const DownFileInfoPtr& info);
    // One file failed for good; the record may be null.
    void InternalOnTaskFailed(const DownFileInfoPtr& info);
    // Bytes received so far by the whole list. The scripts get it as a
    // 32-bit count: a larger total raises std::overflow_error after the
    // native callback ran.
    void InternalOnTaskProcess(uint64_t total);

    void SetDownloader(const std::shared_ptr<IPathDownloadHandlerTask>& list) { m_downloadHandler = list; }
    std::shared_ptr<IPathDownloadHandlerTask> Downloader() const { return m_downloadHandler.lock(); }
    // Forgets the script table and functions; the native callbacks stay.
    void Clear();
    // Ends a list that still runs (without a report), then Clear().
    void Dispose();

private:
    std::weak_ptr<IPathDownloadHandlerTask> m_downloadHandler;
};

using DownloadTaskPtr = std::shared_ptr<DownloadTask>;

}  // namespace FrameWork
