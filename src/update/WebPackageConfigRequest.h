#pragma once
#include <memory>

#include "update/DownloadInfoFile.h"
#include "update/SimpleWebRequest.h"

namespace FrameWork {

// The split-package configuration fetched as one body on a web-request
// download list; failures report as for WebVersionRequest.
class WebPackageConfigRequest : public SimpleWebRequest {
public:
    void Run(const std::string& url) override;
    void InternalTaskDone(const DownFileInfoPtr& info) override;
    void InternalTaskFailed(const DownFileInfoPtr& info) override;

    std::shared_ptr<HttpDownLoad::DownloadInfoFile> mInfo;
};

}  // namespace FrameWork
