/*
 * Both reports become closures queued in OneThreadSynchronizationContext, which
 * DownloadHost::OnUpdate drains each frame.
 */
#include "update/DownloadCallback.h"

#include <stdexcept>

#include "update/OneThreadSynchronizationContext.h"

namespace FrameWork::HttpDownLoad {

std::shared_ptr<DownloadCallback> DownloadCallback::Self() {
    // The lock also fails while the constructor or destructor runs, so neither can send a report.
    auto self = weak_from_this().lock();
    if (!self) throw std::logic_error("a download callback must be held by a shared_ptr");
    return self;
}

void DownloadCallback::DownloadStateCallback(bool state, const std::shared_ptr<DownloadInfo>& info) {
    OneThreadSynchronizationContext::Instance().Post([self = Self(), state, info] {
        // Tested when the report runs, so clearing the callable beforehand drops reports still
        // queued.
        if (self->DownloadState) self->DownloadState(state, info);
    });
}

void DownloadCallback::ProgressCallback(uint64_t downloadSize, uint64_t totalSize) {
    OneThreadSynchronizationContext::Instance().Post([self = Self(), downloadSize, totalSize] {
        if (self->DownloadBytes) self->DownloadBytes(downloadSize, totalSize);
    });
}

}  // namespace FrameWork::HttpDownLoad
