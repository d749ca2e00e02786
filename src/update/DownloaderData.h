#pragma once
#include "update/Downloader.h"

namespace FrameWork::HttpDownLoad {

// Reads the body into memory in one go: no progress, no speed accounting,
// no pause. Bodies above DownloadConfig::MaxDataSize fail the attempt.
class DownloaderData : public Downloader {
public:
    HttpDownLoad::DownLoadType DownLoadType() const override { return DownLoadType::DownloadData; }

protected:
    DownloadState InternalDownload(HttpPullClient& body) override;
};

}  // namespace FrameWork::HttpDownLoad
