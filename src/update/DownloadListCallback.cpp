/*
 * Hands the end of a download list to the main thread, keeping the callback object alive until the
 * post has run.
 */
#include "update/DownloadListCallback.h"

#include "update/OneThreadSynchronizationContext.h"

namespace FrameWork::HttpDownLoad {

void DownloadListCallback::TaskCallback(bool state) {
    auto self = std::static_pointer_cast<DownloadListCallback>(Self());
    OneThreadSynchronizationContext::Instance().Post([self, state] {
        if (self->TaskState) self->TaskState(state);
    });
}

}  // namespace FrameWork::HttpDownLoad
