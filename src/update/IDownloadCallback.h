#pragma once
#include <cstdint>
#include <memory>

namespace FrameWork::HttpDownLoad {

class DownloadInfo;

// Where one download reports. Called on the downloading thread.
class IDownloadCallback {
public:
    virtual ~IDownloadCallback() = default;
    // The download ended, successfully or not.
    virtual void DownloadStateCallback(bool state, const std::shared_ptr<DownloadInfo>& info) = 0;
    // Bytes received so far of this download, and its ContentLength.
    virtual void ProgressCallback(uint64_t downloadSize, uint64_t totalSize) = 0;
};

}  // namespace FrameWork::HttpDownLoad
