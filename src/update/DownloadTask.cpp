/*
 * Passes a download list's events on to the code waiting for them, and ends the list when the task
 * is disposed of.
 */
#include "update/DownloadTask.h"

#include <vector>

#include "platform/lua/Value.h"
#include "update/IPathDownloadHandlerTask.h"

namespace FrameWork {

void DownloadTask::InternalOnTaskDone(bool state) {
    // The scripts may hold a task made natively; hand them this object.
    ReportDone([&] {
        // shared_from_this needs a shared_ptr owner; without one it throws std::bad_weak_ptr.
        return std::vector<luab::Value>{luab::Value::Object(shared_from_this()), luab::Value(state)};
    });
}

void DownloadTask::InternalOnTaskStep(const DownFileInfoPtr& info) {
    ReportStep(info);
}

void DownloadTask::InternalOnTaskFailed(const DownFileInfoPtr& info) {
    ReportFailed(info);
}

void DownloadTask::InternalOnTaskProcess(uint64_t total) {
    ReportProcess(total, "download progress");
}

void DownloadTask::Clear() {
    ClearScriptCallbacks();
}

void DownloadTask::Dispose() {
    // The task does not keep its list alive, so the list may already be gone.
    if (auto list = m_downloadHandler.lock()) {
        if (!list->IsOver()) list->DestoryList();
        m_downloadHandler.reset();
    }
    Clear();
}

}  // namespace FrameWork
