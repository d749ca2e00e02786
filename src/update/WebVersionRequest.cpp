#include "update/WebVersionRequest.h"

#include "update/VersionDataFileWebRequest.h"

namespace FrameWork {

void WebVersionRequest::Run(const std::string& url) {
    mInfo = std::make_shared<HttpDownLoad::DownloadInfoFile>();
    mInfo->Url = url;
    RunOnList(mInfo);
}

void WebVersionRequest::InternalTaskDone(const DownFileInfoPtr& info) {
    auto version = mInfo && !mInfo->Data.empty() ? VersionDataFileWebRequest::Read(mInfo->Data) : nullptr;
    if (!version) {
        InternalTaskFailed(info);
        return;
    }
    CallScript(OnLuaTaskDone, {luab::Value::Object(version)});
}

void WebVersionRequest::InternalTaskFailed(const DownFileInfoPtr& /*info*/) { CallScript(OnLuaTaskFailed); }

}  // namespace FrameWork
