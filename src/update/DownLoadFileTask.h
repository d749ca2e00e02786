#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/host/Routine.h"
#include "platform/host/WebRequest.h"
#include "update/DownloadInfoFile.h"
#include "update/IDownloadChecker.h"

namespace FrameWork {

class WebRequestDownList;

// One file of a web-request download list, attempt by attempt (at most
// kMaxAttempts), each a routine of the list's component. The body lands at
// FilePath + kPartSuffix and replaces FilePath only once its MD5 (taken as
// the body was written) matched; a failed or mismatched attempt leaves no
// part file behind.
class DownLoadFileTask : public std::enable_shared_from_this<DownLoadFileTask> {
public:
    using Entry = std::shared_ptr<HttpDownLoad::DownloadInfoFile>;
    static constexpr int32_t kMaxAttempts = 10;
    static constexpr int kRetryWaitFrames = 5;
    static constexpr const char* kPartSuffix = ".part";

    Entry info;
    // Retries made so far.
    int32_t errorTryTime = 0;
    std::function<void(const Entry&, bool)> onDownloadState;
    std::function<void(int64_t delta)> OnLoadProcess;
    std::weak_ptr<WebRequestDownList> holder;
    // Bytes reported by the current attempt.
    int64_t lastDownLoadLenght = 0;
    std::shared_ptr<host::WebRequest> www;
    std::shared_ptr<HttpDownLoad::IDownloadChecker> DownloadChecker;

    // One attempt, started on the holder's component.
    void RunTask();

private:
    static host::Routine StartLoad(std::shared_ptr<DownLoadFileTask> self);
    void Progress(int64_t delta);
    void OnError();
    void OnFinish();
    void DisposeRequest();
};

}  // namespace FrameWork
