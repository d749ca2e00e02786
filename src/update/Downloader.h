#pragma once
#include <memory>

#include "update/DownLoadType.h"
#include "update/DownloadState.h"

namespace FrameWork::HttpDownLoad {

class DownloadInfo;
class DownloadHandler;
class IDownloadCallback;
class IDownloadChecker;
class HttpPullClient;

// Downloads one URL on the calling thread: up to RetryCount attempts, each
// one HTTP GET with its time-outs, an optional byte range and a check of the
// declared length. A downloader serves one download.
//
// Outcomes: the record tells whether it completed, and a callback gets one
// state report. Cancellation raises OperationCanceledError; any other error
// that is not a transfer error (a URL that cannot be parsed, a record of the
// wrong kind, a file-system failure other than the write) ends the download
// at once and reaches the caller; neither makes a state report.
class Downloader {
public:
    virtual ~Downloader() = default;

    virtual HttpDownLoad::DownLoadType DownLoadType() const = 0;

    void Download(const std::shared_ptr<HttpDownLoad::DownloadInfo>& info,
                  const std::shared_ptr<IDownloadCallback>& callback,
                  const std::shared_ptr<HttpDownLoad::DownloadHandler>& handler,
                  const std::shared_ptr<IDownloadChecker>& checker);
    // Keeps the callback and checker this downloader has.
    void Download(const std::shared_ptr<HttpDownLoad::DownloadInfo>& info,
                  const std::shared_ptr<HttpDownLoad::DownloadHandler>& handler);

    std::shared_ptr<HttpDownLoad::DownloadInfo> DownloadInfo;
    std::shared_ptr<HttpDownLoad::DownloadHandler> DownloadHandler;
    std::shared_ptr<IDownloadCallback> DownloadCallback;
    std::shared_ptr<IDownloadChecker> DownloadChecker;

protected:
    virtual DownloadState InternalDownload(HttpPullClient& body) = 0;
    void ThrowIfCanceled() const;

private:
    DownloadState Attempt();
};

}  // namespace FrameWork::HttpDownLoad
