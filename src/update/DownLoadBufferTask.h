#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/host/Routine.h"
#include "platform/host/WebRequest.h"
#include "update/DownloadInfo.h"

namespace FrameWork {

class WebRequestDownList;

// One body into memory for a web-request download list: attempts of 30
// seconds each, at most kMaxAttempts, each a routine of the list's component.
class DownLoadBufferTask : public std::enable_shared_from_this<DownLoadBufferTask> {
public:
    using Entry = std::shared_ptr<HttpDownLoad::DownloadInfo>;
    static constexpr int32_t kMaxAttempts = 22;
    static constexpr int kTimeoutSeconds = 30;
    static constexpr int kRetryWaitFrames = 5;

    Entry info;
    int32_t errorTryTime = 0;
    // The body, or none when the download failed for good.
    std::function<void(const Entry&, const std::optional<std::string>&, bool)> onDownloadState;
    std::function<void(int64_t delta)> OnLoadProcess;
    std::weak_ptr<WebRequestDownList> holder;
    std::shared_ptr<host::WebRequest> www;

    void RunTask();

private:
    static host::Routine StartLoad(std::shared_ptr<DownLoadBufferTask> self);
    void Progress(int64_t delta);
    void OnError();
    void OnFinish(const std::string& body);
    void DisposeRequest();
};

}  // namespace FrameWork
