/*
 * Downloads one file to a side file, checks its MD5 and moves it to its target. RunTask starts the
 * StartLoad coroutine on the holder list; success ends in OnFinish, and a failure goes to OnError,
 * which runs the task again until the attempts are used up. Progress is sent as deltas, and
 * lastDownLoadLenght remembers how much this attempt has reported so that it can be completed or
 * taken back.
 */
#include "update/DownLoadFileTask.h"

#include <filesystem>
#include <system_error>

#include "framework/Util.h"
#include "platform/host/Host.h"
#include "update/WebRequestDownList.h"

namespace FrameWork {

namespace {

void LogError(const std::string& text) {
    if (auto* h = host::Host::CurrentOrNull()) h->Log(host::LogType::Error, text);
}

void RemoveFile(const std::string& path) {
    // The error code overload keeps a missing file or a failed removal from throwing.
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

}  // namespace

void DownLoadFileTask::RunTask() {
    auto list = holder.lock();
    if (!list || list->IsOver()) return;
    list->StartRoutine(StartLoad(shared_from_this()), "DownLoadFileTask");
}

void DownLoadFileTask::Progress(int64_t delta) {
    if (!OnLoadProcess) return;
    try {
        OnLoadProcess(delta);
    } catch (const std::exception& e) {
        LogError(std::string("web download progress report failed: ") + e.what());
    }
}

host::Routine DownLoadFileTask::StartLoad(std::shared_ptr<DownLoadFileTask> self) {
    self->lastDownLoadLenght = 0;
    const auto& entry = *self->info;
    const int64_t length = static_cast<int64_t>(entry.ContentLength.load());
    // A file that is already complete needs no request: its whole length is reported as one delta.
    if (self->DownloadChecker && self->DownloadChecker->CheckFileCompleted(self->info.get())) {
        self->Progress(length - self->lastDownLoadLenght);
        self->OnFinish();
        co_return;
    }
    const std::string target = entry.FilePath.value_or("");
    // The body goes beside the target, so the target's name never shows a partial or unchecked
    // file.
    const std::string part = target + kPartSuffix;
    try {
        if (target.empty()) throw std::invalid_argument("a web download has no target file: " + entry.Url);
        auto folder = std::filesystem::path(target).parent_path();
        // A bare file name has no parent folder to create.
        if (!folder.empty()) std::filesystem::create_directories(folder);
        self->www = host::WebRequest::Get(entry.Url);
        self->www->SetDownloadFile(part);
        self->www->SetCertificateHandler(WebRequestDownList::GetCertificateHandler());
        // The digest is taken as the body streams in, off the main thread.
        self->www->SetDigestBody(true);
    } catch (const std::exception& e) {
        LogError(std::string("web download could not start: ") + e.what());
        self->OnError();
        co_return;
    }
    auto request = self->www;
    request->SendWebRequest();
    while (!request->IsDone()) {
        const auto b = static_cast<int64_t>(request->DownloadedBytes());
        // Byte counts of 300 and then 500 are reported as 300 and 200.
        self->Progress(b - self->lastDownLoadLenght);
        self->lastDownLoadLenght = b;
        co_await host::WaitNextFrame{};
    }
    if (request->GetResult() == host::WebRequest::Result::Success) {
        std::string md5 = request->BodyMd5();
        try {
            // Without a digest from the request, the side file is read back here. If that throws,
            // md5 stays empty and the attempt counts as a mismatch.
            if (md5.empty()) md5 = Util::md5Ex(part);
        } catch (const std::exception& e) {
            LogError(std::string("web download could not be read back: ") + e.what());
        }
        std::error_code ec;
        // An entry without an expected digest cannot match, and the comparison is exact, including
        // letter case.
        const bool matched = entry.MD5 && !md5.empty() && md5 == *entry.MD5;
        if (matched) std::filesystem::rename(part, target, ec);
        if (matched && !ec) {
            // Covers what arrived since the last poll: with 500 of 1000 reported it adds 500, so
            // the deltas sum to the entry's length.
            self->Progress(length - self->lastDownLoadLenght);
            self->OnFinish();
            co_await host::WaitNextFrame{};
            co_return;
        }
        LogError(matched ? "web download could not be moved into place: " + target + ": " + ec.message()
                         : "web download MD5 mismatch: " + entry.Url);
    } else {
        LogError("web download failed: " + entry.Url + ": " + request->Error());
    }
    // Removed before OnError, because the next attempt writes to the same side file.
    RemoveFile(part);
    co_await host::WaitFrames{kRetryWaitFrames};
    // Takes back this attempt's deltas, 500 reported giving -500. It has to precede OnError, since
    // a new attempt sets lastDownLoadLenght to 0.
    self->Progress(-self->lastDownLoadLenght);
    self->OnError();
    co_await host::WaitNextFrame{};
}

void DownLoadFileTask::DisposeRequest() {
    if (www) www->Dispose();
    www.reset();
}

void DownLoadFileTask::OnError() {
    DisposeRequest();
    if (errorTryTime < kMaxAttempts - 1) {
        // Counted before the attempt starts: an attempt that fails inside
        // its first step must not retry without end.
        ++errorTryTime;
        RunTask();
        return;
    }
    if (!onDownloadState) return;
    try {
        // Reached once the attempts are used up; earlier failures show only in the log and in the
        // progress taken back.
        onDownloadState(info, false);
    } catch (const std::exception& e) {
        LogError(std::string("web download failure report failed: ") + e.what());
    }
}

void DownLoadFileTask::OnFinish() {
    if (onDownloadState) {
        try {
            onDownloadState(info, true);
        } catch (const std::exception& e) {
            LogError(std::string("web download report failed: ") + e.what());
        }
    }
    DisposeRequest();
}

}  // namespace FrameWork
