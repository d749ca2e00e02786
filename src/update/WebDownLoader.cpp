/*
 * Forwards a loader's reports to whichever delegates are set.
 */
#include "update/WebDownLoader.h"

namespace FrameWork {

void WebDownLoader::ReportProgress(uint64_t n) {
    // Signed, because the count can fall: 100 followed by 40 gives -60.
    const int64_t delta = static_cast<int64_t>(n) - static_cast<int64_t>(LastDownLoadBytes);
    LastDownLoadBytes = n;
    m_downLoadBytes = n;
    if (OnProcessDelegate) OnProcessDelegate(*this, delta);
}

void WebDownLoader::ReportFinish() {
    if (OnFinishDelegate) OnFinishDelegate(*this);
}

void WebDownLoader::ReportError() {
    if (OnErrorDelegate) OnErrorDelegate(*this);
}

}  // namespace FrameWork
