#include "update/PackageConfigRequest.h"

namespace FrameWork {

std::shared_ptr<AssetPackageConfig> PackageConfigRequest::Read(const std::string& data) {
    auto config = std::make_shared<AssetPackageConfig>();
    return config->Deserialize(std::string_view(data)) ? config : nullptr;
}

void PackageConfigRequest::InternalTaskDone(const DownFileInfoPtr& info) {
    auto config = info && info->Data ? Read(*info->Data) : nullptr;
    if (!config) {
        InternalTaskFailed(info);
        return;
    }
    if (m_taskDone) m_taskDone(config);
    CallScript(OnLuaTaskDone, {luab::Value::Object(config)});
}

void PackageConfigRequest::InternalTaskFailed(const DownFileInfoPtr& /*info*/) {
    if (m_taskFailed) m_taskFailed();
    CallScript(OnLuaTaskFailed);
}

}  // namespace FrameWork
