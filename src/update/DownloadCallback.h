#pragma once
#include <functional>
#include <memory>

#include "update/IDownloadCallback.h"

namespace FrameWork::HttpDownLoad {

// Carries a download's reports over to the main thread: every report is
// posted to the main-thread queue and reaches the callable set at the moment
// it runs there. Held through shared ownership (make_shared), which keeps it
// alive until its posted reports have run.
class DownloadCallback : public IDownloadCallback, public std::enable_shared_from_this<DownloadCallback> {
public:
    using StateFunc = std::function<void(bool state, const std::shared_ptr<DownloadInfo>& info)>;
    using BytesFunc = std::function<void(uint64_t downloadSize, uint64_t totalSize)>;

    DownloadCallback() = default;
    DownloadCallback(StateFunc state, BytesFunc bytes)
        : DownloadState(std::move(state)), DownloadBytes(std::move(bytes)) {}

    void DownloadStateCallback(bool state, const std::shared_ptr<DownloadInfo>& info) override;
    void ProgressCallback(uint64_t downloadSize, uint64_t totalSize) override;

    // Set and replaced on the main thread; the posted reports read them there.
    StateFunc DownloadState;
    BytesFunc DownloadBytes;

protected:
    // Raises std::logic_error when the holder is not shared-owned.
    std::shared_ptr<DownloadCallback> Self();
};

}  // namespace FrameWork::HttpDownLoad
