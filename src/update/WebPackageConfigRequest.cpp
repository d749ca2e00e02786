#include "update/WebPackageConfigRequest.h"

#include "update/PackageConfigRequest.h"

namespace FrameWork {

void WebPackageConfigRequest::Run(const std::string& url) {
    mInfo = std::make_shared<HttpDownLoad::DownloadInfoFile>();
    mInfo->Url = url;
    RunOnList(mInfo);
}

void WebPackageConfigRequest::InternalTaskDone(const DownFileInfoPtr& info) {
    auto config = mInfo && !mInfo->Data.empty() ? PackageConfigRequest::Read(mInfo->Data) : nullptr;
    if (!config) {
        InternalTaskFailed(info);
        return;
    }
    CallScript(OnLuaTaskDone, {luab::Value::Object(config)});
}

void WebPackageConfigRequest::InternalTaskFailed(const DownFileInfoPtr& /*info*/) { CallScript(OnLuaTaskFailed); }

}  // namespace FrameWork
