#pragma once
#include <cstdint>
#include <string>

#include "update/Downloader.h"

namespace FrameWork::HttpDownLoad {

// Streams the body into a file through one buffer of BufferSize bytes; each
// chunk passes the speed accounting, the pause wait and the speed gate.
//
// The body goes to a temporary file beside the target ("<target>.part"),
// which becomes the target only once its size and MD5 match the record; a
// failed or cancelled attempt leaves neither the temporary file nor a
// target, so no reader ever trusts a partial file.
class DownloaderFile : public Downloader {
public:
    HttpDownLoad::DownLoadType DownLoadType() const override { return DownLoadType::DownloadFile; }

    static std::string TemporaryPathOf(const std::string& target) { return target + ".part"; }

protected:
    DownloadState InternalDownload(HttpPullClient& body) override;

private:
    DownloadState WriteBody(HttpPullClient& body, const std::string& target);
    void ReportProgress(uint64_t downloaded);
};

}  // namespace FrameWork::HttpDownLoad
