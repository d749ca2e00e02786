#pragma once
#include <memory>

#include "update/DownloadInfoFile.h"
#include "update/SimpleWebRequest.h"

namespace FrameWork {

// Version data fetched as one body on a web-request download list. A
// failed download reports failure twice (the list's failure, then its
// done without a body); a body that does not read reports failure.
class WebVersionRequest : public SimpleWebRequest {
public:
    void Run(const std::string& url) override;
    void InternalTaskDone(const DownFileInfoPtr& info) override;
    void InternalTaskFailed(const DownFileInfoPtr& info) override;

    std::shared_ptr<HttpDownLoad::DownloadInfoFile> mInfo;
};

}  // namespace FrameWork
