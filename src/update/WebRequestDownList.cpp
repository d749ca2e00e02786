/*
 * Runs queued download entries a limited number at a time and reports steps, progress and the end
 * to one DownloadTask. RunTask fills the queue and sets the mode, then OnUpdate moves entries from
 * waiting to running and starts a file or buffer task for each. Those tasks report back through
 * weak callbacks into OnEntryDone, which goes on with the list or ends it on a failure. Normal
 * end, failure and Cancel meet in OnDownListTaskFinish, which reports once and destroys the
 * object.
 */
#include "update/WebRequestDownList.h"

#include <algorithm>

#include "platform/host/Host.h"
#include "update/CustomCertificateHandler.h"
#include "update/DownLoadBufferTask.h"
#include "update/DownLoadFileTask.h"

namespace FrameWork {

std::shared_ptr<host::CertificateHandler> WebRequestDownList::GetCertificateHandler() {
    static const auto certifcate = std::make_shared<CustomCertificateHandler>();
    return certifcate;
}

std::shared_ptr<WebRequestDownList> WebRequestDownList::Self() {
    return std::static_pointer_cast<WebRequestDownList>(shared_from_this());
}

// parallelNum must be at least 1, since OnUpdate starts no more than that many and would leave a
// waiting list untouched at 0. The empty-list finish comes last because it needs the callback
// already stored.
void WebRequestDownList::RunTask(const FileEntries& entries, const DownloadTaskPtr& task,
                                 const PathDownloadHandlerPtr& handle, int32_t parallelNum,
                                 std::shared_ptr<HttpDownLoad::IDownloadChecker> checker,
                                 std::string taskName) {
    _WaitForLoadingTask.emplace(entries.begin(), entries.end());
    _downloadHandler = handle;
    if (handle) handle->task = Self();
    _parallelNum = parallelNum;
    _taskName = std::move(taskName);
    _CallBack = task;
    _CheckAssetBundle = std::move(checker);
    if (task) task->SetDownloader(Self());
    taskType = WebRequestTaskType::FILE;
    if (entries.empty()) OnDownListTaskFinish(true, nullptr);
}

void WebRequestDownList::RunTask(const EntryPtr& entry, const DownloadTaskPtr& task) {
    _WaitForLoadingTask.emplace();
    _WaitForLoadingTask->push_back(entry);
    _parallelNum = 1;
    _taskName = "url";
    _CallBack = task;
    taskType = WebRequestTaskType::BUFFER;
}

void WebRequestDownList::OnUpdate() {
    if (IsOver() || !_WaitForLoadingTask || _WaitForLoadingTask->empty()) return;
    const int32_t running = static_cast<int32_t>(_DownLoadingTask.size());
    const int32_t waiting = static_cast<int32_t>(_WaitForLoadingTask->size());
    // Free places, capped by what waits. With _parallelNum 4, 3 running and 10 waiting this is
    // min(1, min(10, 4)) = 1; a full list gives 0 and the loop is skipped.
    const int32_t n = std::min(_parallelNum - running, std::min(waiting, _parallelNum));
    // IsOver is tested on each pass because a start can fail inside the call and end the list.
    for (int32_t i = 0; i < n && !_WaitForLoadingTask->empty() && !IsOver(); ++i) {
        auto entry = _WaitForLoadingTask->front();
        _WaitForLoadingTask->pop_front();
        if (taskType == WebRequestTaskType::FILE)
            StartFileTask(entry);
        else
            StartBufferTask(entry);
    }
}

void WebRequestDownList::StartFileTask(const EntryPtr& entry) {
    _DownLoadingTask.push_back(entry);
    auto task = std::make_shared<DownLoadFileTask>();
    task->info = std::dynamic_pointer_cast<HttpDownLoad::DownloadInfoFile>(entry);
    task->holder = Self();
    // Weak, so a report that arrives after the list is gone finds nothing to lock and is dropped.
    std::weak_ptr<WebRequestDownList> weak = Self();
    task->onDownloadState = [weak, entry](const DownLoadFileTask::Entry&, bool ok) {
        if (auto list = weak.lock()) list->OnFileEvent(entry, ok);
    };
    task->OnLoadProcess = [weak](int64_t delta) {
        if (auto list = weak.lock()) list->OnProgress(delta);
    };
    task->DownloadChecker = _CheckAssetBundle;
    if (!task->info) {
        // Only file entries belong in a file list; such an entry fails at once.
        OnFileEvent(entry, false);
        return;
    }
    task->RunTask();
}

void WebRequestDownList::StartBufferTask(const EntryPtr& entry) {
    _DownLoadingTask.push_back(entry);
    auto task = std::make_shared<DownLoadBufferTask>();
    task->info = entry;
    task->holder = Self();
    std::weak_ptr<WebRequestDownList> weak = Self();
    task->onDownloadState = [weak](const DownLoadBufferTask::Entry& e, const std::optional<std::string>& data,
                                   bool ok) {
        if (auto list = weak.lock()) list->OnBufferEvent(e, data, ok);
    };
    task->OnLoadProcess = [weak](int64_t delta) {
        if (auto list = weak.lock()) list->OnProgress(delta);
    };
    task->RunTask();
}

void WebRequestDownList::RemoveRunning(const EntryPtr& entry) {
    auto it = std::find(_DownLoadingTask.begin(), _DownLoadingTask.end(), entry);
    if (it != _DownLoadingTask.end()) _DownLoadingTask.erase(it);
}

void WebRequestDownList::OnFileEvent(const EntryPtr& entry, bool ok) {
    if (IsOver()) return;
    auto file = std::dynamic_pointer_cast<HttpDownLoad::DownloadInfoFile>(entry);
    // FromEntry needs a real file entry, so one of another type gets a blank record with just its
    // URL for the failure report.
    DownFileInfoPtr record = file ? DownFileInfo::FromEntry(*file) : std::make_shared<DownFileInfo>();
    if (!file && entry) record->urlPath = entry->Url;
    OnEntryDone(entry, record, ok);
}

void WebRequestDownList::OnBufferEvent(const EntryPtr& entry, const std::optional<std::string>& data,
                                       bool ok) {
    if (IsOver()) return;
    auto record = std::make_shared<DownFileInfo>();
    record->Data = data;
    OnEntryDone(entry, record, ok);
}

void WebRequestDownList::OnEntryDone(const EntryPtr& entry, const DownFileInfoPtr& record, bool ok) {
    if (!ok) {
        OnDownListTaskFinish(false, record);
        return;
    }
    // The entry leaves the running list before the step report, so the last one finds both lists
    // empty below. IsOver is asked again because a Cancel during the report has already ended the
    // list.
    RemoveRunning(entry);
    if (_CallBack) _CallBack->InternalOnTaskStep(record);
    if (!IsOver() && (!_WaitForLoadingTask || _WaitForLoadingTask->empty()) && _DownLoadingTask.empty())
        OnDownListTaskFinish(true, nullptr);
}

void WebRequestDownList::OnProgress(int64_t delta) {
    if (IsOver()) return;
    // The raw sum keeps negative values and just the reported number is clamped: +100 then -150
    // stores -50 and reports 0, and a further +80 reports 30.
    currentSize += delta;
    // The scripts see a count that cannot go below nothing.
    if (_CallBack) _CallBack->InternalOnTaskProcess(static_cast<uint64_t>(std::max<int64_t>(0, currentSize)));
}

void WebRequestDownList::OnDownListTaskFinish(bool ok, const DownFileInfoPtr& record) {
    if (!dirtyFlag || IsOver()) return;
    // Once only, even when a report below raises.
    dirtyFlag = false;
    // The local copy keeps the task alive while it is being called, whatever happens to the
    // member.
    auto callback = _CallBack;
    try {
        if (callback) {
            if (ok) {
                callback->InternalOnTaskDone(true);
            } else {
                callback->InternalOnTaskFailed(record);
                callback->InternalOnTaskDone(false);
            }
        }
    } catch (...) {
        DestoryList();
        throw;
    }
    DestoryList();
}

void WebRequestDownList::Stop() {
    SetEnabled(false);
}

void WebRequestDownList::Resume() {
    SetEnabled(true);
}

// Reports failed with a null record, then done(false); once the list has ended it does nothing.
void WebRequestDownList::Cancel() {
    OnDownListTaskFinish(false, nullptr);
}

// Ends the list without a report to the callback. The flag is set first so that later events and
// updates return early, even when there is no host to destroy the object.
void WebRequestDownList::DestoryList() {
    IsTaskOver = true;
    if (auto* h = host::Host::CurrentOrNull(); h && Object()) h->Destroy(Object());
}

}  // namespace FrameWork
