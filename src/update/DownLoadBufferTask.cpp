/*
 * Fetches one body into memory, retrying failed attempts. RunTask starts the StartLoad coroutine
 * on the holder list, and the request's result leads to OnFinish or OnError. OnError starts
 * RunTask again until the attempts are used up, counting them in errorTryTime, and only then
 * reports failure.
 */
#include "update/DownLoadBufferTask.h"

#include "platform/host/Host.h"
#include "update/WebRequestDownList.h"

namespace FrameWork {

void DownLoadBufferTask::RunTask() {
    auto list = holder.lock();
    // When the list is gone or over, the chain of attempts stops here without a state report.
    if (!list || list->IsOver()) return;
    list->StartRoutine(StartLoad(shared_from_this()), "DownLoadBufferTask");
}

void DownLoadBufferTask::Progress(int64_t delta) {
    if (!OnLoadProcess) return;
    try {
        OnLoadProcess(delta);
    } catch (const std::exception& e) {
        if (auto* h = host::Host::CurrentOrNull())
            h->Log(host::LogType::Error, std::string("web body progress report failed: ") + e.what());
    }
}

// Static with the pointer taken by value, so the coroutine frame keeps the task alive across its
// waits.
host::Routine DownLoadBufferTask::StartLoad(std::shared_ptr<DownLoadBufferTask> self) {
    try {
        self->www = host::WebRequest::Get(self->info->Url);
        self->www->SetTimeout(kTimeoutSeconds);
        self->www->SetCertificateHandler(WebRequestDownList::GetCertificateHandler());
    } catch (const std::exception& e) {
        if (auto* h = host::Host::CurrentOrNull())
            h->Log(host::LogType::Error, std::string("web body download could not start: ") + e.what());
        self->OnError();
        co_return;
    }
    auto request = self->www;
    request->SendWebRequest();
    while (!request->IsDone()) co_await host::WaitNextFrame{};
    if (request->GetResult() == host::WebRequest::Result::Success) {
        self->info->Data = request->Data();
        self->Progress(0);
        self->OnFinish(request->Data());
        co_await host::WaitNextFrame{};
        co_return;
    }
    if (auto* h = host::Host::CurrentOrNull())
        h->Log(host::LogType::Error,
               "web body download failed: " + self->info->Url + ": " + request->Error());
    co_await host::WaitFrames{kRetryWaitFrames};
    self->OnError();
    co_await host::WaitNextFrame{};
}

void DownLoadBufferTask::DisposeRequest() {
    if (www) www->Dispose();
    www.reset();
}

void DownLoadBufferTask::OnError() {
    // errorTryTime goes from 0 to 21, which gives the first attempt and 21 retries, 22 in all.
    if (errorTryTime < kMaxAttempts - 1) {
        // Counted first, for the same reason as the file task.
        ++errorTryTime;
        DisposeRequest();
        RunTask();
        return;
    }
    try {
        if (onDownloadState) onDownloadState(info, std::nullopt, false);
    } catch (...) {
        // The state calls of a body download drop their errors.
    }
    DisposeRequest();
}

void DownLoadBufferTask::OnFinish(const std::string& body) {
    try {
        if (onDownloadState) onDownloadState(info, body, true);
    } catch (...) {
        // As above.
    }
    // Released only after the callback, since the body may still refer to the request's data.
    DisposeRequest();
}

}  // namespace FrameWork
