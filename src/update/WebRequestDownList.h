#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/Component.h"
#include "update/DownloadInfo.h"
#include "update/DownloadInfoFile.h"
#include "update/DownloadTask.h"
#include "update/IDownloadChecker.h"
#include "update/IPathDownloadHandlerTask.h"
#include "update/PathDownloadHandler.h"
#include "update/WebRequestTaskType.h"

namespace host {
class CertificateHandler;
}

namespace FrameWork {

// A list of downloads over host web requests on the main thread, a set
// number at a time, each a routine of this component (on its own "Task #n"
// object), reporting into a DownloadTask. The first entry that fails for
// good ends the whole list; the end is reported once and destroys the
// list's object.
class WebRequestDownList : public host::Component, public IPathDownloadHandlerTask {
public:
    using EntryPtr = std::shared_ptr<HttpDownLoad::DownloadInfo>;
    using FileEntries = std::vector<std::shared_ptr<HttpDownLoad::DownloadInfoFile>>;

    // The certificate check shared by every request of every list.
    static std::shared_ptr<host::CertificateHandler> GetCertificateHandler();

    // A file list: nothing starts inside this call; an empty list reports
    // done(true) at once.
    void RunTask(const FileEntries& entries, const DownloadTaskPtr& task,
                 const PathDownloadHandlerPtr& handle, int32_t parallelNum,
                 std::shared_ptr<HttpDownLoad::IDownloadChecker> checker, std::string taskName);
    // A single download into memory (the record's Data receives the body).
    void RunTask(const EntryPtr& entry, const DownloadTaskPtr& task);

    void Stop() override;
    void Resume() override;
    void Cancel() override;
    void DestoryList() override;
    bool IsOver() const override { return IsTaskOver || IsDestroyed(); }

    void OnUpdate() override;

    bool IsTaskOver = false;
    WebRequestTaskType taskType = WebRequestTaskType::NONE;
    int64_t currentSize = 0;
    int64_t maxSize = 0;
    bool dirtyFlag = true;

    size_t WaitingCount() const { return _WaitForLoadingTask ? _WaitForLoadingTask->size() : 0; }
    size_t RunningCount() const { return _DownLoadingTask.size(); }
    int32_t ParallelNum() const { return _parallelNum; }
    const std::string& TaskName() const { return _taskName; }

private:
    std::shared_ptr<WebRequestDownList> Self();
    void StartFileTask(const EntryPtr& entry);
    void StartBufferTask(const EntryPtr& entry);
    void OnFileEvent(const EntryPtr& entry, bool ok);
    void OnBufferEvent(const EntryPtr& entry, const std::optional<std::string>& data, bool ok);
    void OnProgress(int64_t delta);
    void OnEntryDone(const EntryPtr& entry, const DownFileInfoPtr& record, bool ok);
    void OnDownListTaskFinish(bool ok, const DownFileInfoPtr& record);
    void RemoveRunning(const EntryPtr& entry);

    std::optional<std::deque<EntryPtr>> _WaitForLoadingTask;
    std::vector<EntryPtr> _DownLoadingTask;
    int32_t _parallelNum = 1;
    // Weak: the scripts' handle holds the list, not the other way round.
    std::weak_ptr<PathDownloadHandler> _downloadHandler;
    DownloadTaskPtr _CallBack;
    std::string _taskName;
    std::shared_ptr<HttpDownLoad::IDownloadChecker> _CheckAssetBundle;
};

}  // namespace FrameWork
