#include "update/VersionDataFileWebRequest.h"

namespace FrameWork {

std::shared_ptr<AssetBundleVersionInfo> VersionDataFileWebRequest::Read(const std::string& data) {
    auto version = std::make_shared<AssetBundleVersionInfo>();
    return version->DeserializeNew(std::string_view(data)) ? version : nullptr;
}

void VersionDataFileWebRequest::InternalTaskDone(const DownFileInfoPtr& info) {
    auto version = info && info->Data ? Read(*info->Data) : nullptr;
    if (!version) {
        InternalTaskFailed(info);
        return;
    }
    if (m_taskDone) m_taskDone(version);
    CallScript(OnLuaTaskDone, {luab::Value::Object(version)});
}

void VersionDataFileWebRequest::InternalTaskFailed(const DownFileInfoPtr& /*info*/) {
    if (m_taskFailed) m_taskFailed();
    CallScript(OnLuaTaskFailed);
}

}  // namespace FrameWork
