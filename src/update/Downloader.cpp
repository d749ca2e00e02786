/*
 * Drives one download through its attempts and reports the result. Download stores its arguments
 * in the object's fields, which Attempt and the subclass's InternalDownload then read, so one
 * object must not run two downloads at once. Attempt opens the request, judges the status and the
 * length, and leaves the body to the subclass. A failed attempt comes back as a state and leads to
 * another try while attempts remain; a cancel travels as an exception past both the retry loop and
 * the state report.
 */
#include "update/Downloader.h"

#include <stdexcept>

#include "framework/LMDebuger.h"
#include "update/DownloadConfig.h"
#include "update/DownloadHandler.h"
#include "update/DownloadInfo.h"
#include "update/HttpPullClient.h"
#include "update/HttpTransferError.h"
#include "update/IDownloadCallback.h"
#include "update/IDownloadChecker.h"
#include "update/OperationCanceledError.h"

namespace FrameWork::HttpDownLoad {

namespace {

// Makes a cancel of the handle abort the transfer that is running, so a
// worker blocked in a read wakes at once; unregistered before the client
// goes away.
class AbortOnCancel {
public:
    AbortOnCancel(const std::shared_ptr<HttpDownLoad::DownloadHandler>& handler, HttpPullClient& client) {
        // Without a handle there is nothing to register; m_source stays null and the destructor
        // has nothing to undo.
        if (!handler) return;
        m_source = handler->CancellationToken();
        m_id = m_source->Register([&client] { client.Abort(); });
    }
    ~AbortOnCancel() {
        if (m_source) m_source->Unregister(m_id);
    }
    AbortOnCancel(const AbortOnCancel&) = delete;
    AbortOnCancel& operator=(const AbortOnCancel&) = delete;

private:
    std::shared_ptr<CancellationTokenSource> m_source;
    int m_id = 0;
};

// A ranged request wants exactly its bytes: 206 with the matching
// Content-Range, or 200 only when the range is the whole resource.
bool RangedAnswerUsable(const HttpPullClient& client, const DownloadInfo::Range& range) {
    if (client.Status() == 206)
        return ContentRangeMatches(client.Header("content-range"), range.first, range.second);
    // A server may ignore the range and send everything. For bytes 0 to 499 a declared length of
    // 500 is accepted, while bytes 100 to 499 are refused. The sum is made in 64 bits, so a last
    // byte of 2147483647 does not overflow.
    if (client.Status() == 200)
        return range.first == 0 && client.DeclaredLength() == int64_t{range.second} + 1;
    return false;
}

}  // namespace

void Downloader::Download(const std::shared_ptr<HttpDownLoad::DownloadInfo>& info,
                          const std::shared_ptr<IDownloadCallback>& callback,
                          const std::shared_ptr<HttpDownLoad::DownloadHandler>& handler,
                          const std::shared_ptr<IDownloadChecker>& checker) {
    DownloadCallback = callback;
    DownloadChecker = checker;
    Download(info, handler);
}

void Downloader::Download(const std::shared_ptr<HttpDownLoad::DownloadInfo>& info,
                          const std::shared_ptr<HttpDownLoad::DownloadHandler>& handler) {
    DownloadInfo = info;
    DownloadHandler = handler;
    if (!DownloadInfo) throw std::invalid_argument("download info is null.");
    bool success = false;
    // Read once, so a change of the setting does not affect a download under way. With 0 or less
    // the loop is skipped and failure is reported.
    const int32_t attempts = DownloadConfig::RetryCount.load();
    for (int32_t i = 0; i < attempts; ++i) {
        ThrowIfCanceled();
        const DownloadState state = Attempt();
        // The subclass's word is not enough: the record's two lengths must agree as well, so a
        // body that ended early is tried again.
        if (state == DownloadState::DownloadComplete && DownloadInfo->DownloadComplete()) {
            success = true;
            break;
        }
        if (state == DownloadState::DownloadCanceled) break;
    }
    if (DownloadCallback) DownloadCallback->DownloadStateCallback(success, DownloadInfo);
}

void Downloader::ThrowIfCanceled() const {
    if (DownloadHandler && DownloadHandler->IsCancellationRequested()) throw OperationCanceledError();
}

DownloadState Downloader::Attempt() {
    HttpDownLoad::DownloadInfo& info = *DownloadInfo;
    const std::string scheme = HttpPullClient::SchemeOf(info.Url);
    if (scheme != "http" && scheme != "https") {
        LMDebuger::LogWarning("download refused, not HTTP(S): " + info.ToString(), LoggeTag::FRAMEWORK);
        return DownloadState::DownloadFailed;
    }

    HttpPullClient client;
    // Declared after the client, so it is destroyed first and the registered callback is gone
    // before the client it refers to.
    AbortOnCancel abortOnCancel(DownloadHandler, client);
    HttpPullClient::Request request;
    request.url = info.Url;
    request.headers = {"Content-Type: application/octet-stream", "Expect:"};
    if (info.RequestRange)
        request.range = std::pair<int64_t, int64_t>(info.RequestRange->first, info.RequestRange->second);
    request.responseTimeoutMs = DownloadConfig::TimeoutMS.load();
    request.readTimeoutMs = DownloadConfig::ReadWriteTimeoutMs.load();
    try {
        client.Open(request);
        const bool usable =
            info.RequestRange ? RangedAnswerUsable(client, *info.RequestRange) : client.Status() == 200;
        if (!usable) {
            LMDebuger::LogWarning(
                "download answered " + std::to_string(client.Status()) + ": " + info.ToString(),
                LoggeTag::FRAMEWORK);
            return DownloadState::DownloadFailed;
        }
        const int64_t declared = client.DeclaredLength();
        if (DownloadChecker) {
            // The checker can turn the answer down by its length, before any of the body is read.
            if (!DownloadChecker->SetContentLength(&info, declared)) return DownloadState::DownloadFailed;
        } else {
            // Without a positive declared length the record holds 0, which DownloadComplete does
            // not accept, so such an attempt cannot succeed.
            info.ContentLength = declared > 0 ? static_cast<uint64_t>(declared) : 0;
        }
        client.SetReadTimeout(DownloadConfig::ReadWriteTimeoutMs.load());
        return InternalDownload(client);
    } catch (const HttpTransferError& e) {
        // An aborted transfer can surface as a transfer error. Asking for the cancel first turns
        // it into OperationCanceledError instead of one more failed attempt.
        ThrowIfCanceled();
        LMDebuger::LogWarning(std::string("download attempt failed: ") + e.what() + " - " + info.ToString(),
                              LoggeTag::FRAMEWORK);
        return DownloadState::DownloadFailed;
    }
}

}  // namespace FrameWork::HttpDownLoad
