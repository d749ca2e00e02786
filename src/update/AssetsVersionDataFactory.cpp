// The factories of download lists: the scripts get null, not an error, when
// a list cannot be built.
#include "framework/LMDebuger.h"
#include "update/AssetBundleVersionControlHelper.h"
#include "update/AssetsVersionData.h"

namespace FrameWork {

namespace {

template <class... Args>
std::shared_ptr<AssetsVersionData> Make(const Args&... args) {
    try {
        return std::make_shared<AssetsVersionData>(args...);
    } catch (...) {
        LMDebuger::LogException(std::current_exception());
        return nullptr;
    }
}

}  // namespace

std::shared_ptr<AssetsVersionData> AssetBundleVersionControlHelper::GetAssetVersionData(
    const luab::Ref& table) {
    return Make(table, false, std::string());
}

std::shared_ptr<AssetsVersionData> AssetBundleVersionControlHelper::GetListPackageAssetVersionData(
    const luab::Ref& versionInfoTable, const std::string& savePath) {
    return Make(versionInfoTable, true, savePath);
}

std::shared_ptr<AssetsVersionData> AssetBundleVersionControlHelper::GetPackageAssetVersionData(
    const VersionInfo& versionInfo) {
    return Make(versionInfo);
}

}  // namespace FrameWork
