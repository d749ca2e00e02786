// Adopting remote version data and the other changes of registered version
// data: added records, new packages, refreshed data, data read from a folder.
#include <fmt/format.h>

#include "content/AssetBundleVersionControl.h"
#include "content/CatalogueLock.h"
#include "content/ContentNames.h"
#include "content/ResManager.h"
#include "framework/ExceptionText.h"
#include "framework/FileHelper.h"
#include "framework/LMDebuger.h"
#include "framework/PathTool.h"
#include "framework/Util.h"
#include "update/AssetBundleVersionControlHelper.h"
#include "update/VersionFiles.h"

namespace FrameWork {

namespace {

using VersionInfo = AssetBundleVersionControlHelper::VersionInfo;

// A downloaded package: the files of local records that the remote data
// drops, changes, or that are damaged go; intact unchanged ones stay.
void DeleteUnvouchedFiles(const AssetBundleVersionInfo& current, const AssetBundleVersionInfo& remote) {
    for (const auto& entry : current.InfoList()) {
        const AssetBundleInfo& local = VersionFiles::Record(entry);
        auto vouched = remote.GetAssetInfo(local.assetBundleName);
        if (vouched && VersionFiles::Intact(local, vouched.get())) continue;
        try {
            std::string path = VersionFiles::DownloadFile(local.assetBundleName);
            if (FileHelper::FileExists(path)) FileHelper::DeleteFile(path);
        } catch (const UnsafePathError& error) {
            LMDebuger::LogError(error.what(), LoggeTag::FRAMEWORK);
        }
    }
}

// Saves the data in the new layout in the download folder; false (reported)
// when it cannot be written.
bool SaveInDownloadFolder(AssetBundleVersionInfo& versionInfo) {
    try {
        return versionInfo.SerializeNew(&AssetBundleVersionControl::DownLoadPathOf);
    } catch (...) {
        Util::LogFirebaseException(fmt::format("Failed to save the version data of '{}': {}",
                                               versionInfo.PackagePathName, CurrentExceptionTypeAndText()));
        return false;
    }
}

}  // namespace

bool AssetBundleVersionControlHelper::SyncRemoteVersionData(const std::string& packageName,
                                                            const VersionInfo& remoteVersion) {
    if (!remoteVersion || packageName.empty()) return false;
    // Data whose read failed holds no records: adopting it would delete
    // every downloaded bundle of the package.
    if (remoteVersion->LastReadFailed()) {
        Util::LogFirebaseException(fmt::format(
            "Failed to sync the version data of '{}': the remote data did not read.", packageName));
        return false;
    }
    auto& registry = AssetBundleVersionControl::Instance();
    if (auto current = registry.GetAssetBundleVersionInfo(packageName)) {
        auto item = registry.GetPackagePathItem(packageName);
        if (!item) return false;
        if (!item->Builtin) {
            DeleteUnvouchedFiles(*current, *remoteVersion);
        } else {
            // Taken first: the remote data may share records with the
            // current data, and the diff routes them Update.
            RoutingTable before = RoutingByName(*current);
            auto changed = Diff(current, remoteVersion, {});
            auto guard = CatalogueLock::Write();
            remoteVersion->Infos()->ForEach(
                [&before](const std::string& name, std::shared_ptr<AssetBundleInfo>& record) {
                    auto it = before.find(name);
                    record->Rounting = it == before.end() ? RountingType::Update : it->second;
                });
            for (const auto& record : *changed->Files()) record->Rounting = RountingType::Update;
            remoteVersion->PackagePathName = current->PackagePathName;
        }
    }
    bool saved = SaveInDownloadFolder(*remoteVersion);
    // Registered even when the file did not save: the registry then matches
    // the files on the device, and the old file on disk leads the next start
    // to validate and download again.
    registry.LoadAssetBundlerVersionInfo(packageName, remoteVersion);
    return saved;
}

void AssetBundleVersionControlHelper::AddAssetInfo(const std::string& packagePath,
                                                   const std::shared_ptr<AssetBundleInfo>& bundleInfo) {
    if (!bundleInfo) return;
    auto versionInfo = AssetBundleVersionControl::Instance().GetAssetBundleVersionInfo(packagePath);
    if (!versionInfo) return;
    if (!ContentNames::IsSafeRelativeName(bundleInfo->assetBundleName)) {
        LMDebuger::LogError(
            fmt::format("Failed to add the bundle record '{}' to '{}': the name would leave the "
                        "bundle folder.",
                        bundleInfo->assetBundleName, packagePath),
            LoggeTag::FRAMEWORK);
        return;
    }
    versionInfo->AddAssetInfo(bundleInfo);
    SaveInDownloadFolder(*versionInfo);
}

void AssetBundleVersionControlHelper::CopyAssetBundleVersionBasicInfo(const std::string& packagePath,
                                                                      const VersionInfo& versionInfo) {
    if (!versionInfo) return;
    auto created = std::make_shared<AssetBundleVersionInfo>(packagePath);
    created->PackageVersion = 0;
    created->m_PackVersion = versionInfo->m_PackVersion;
    created->m_PathVersion = std::string();
    created->VersionFileRelativePath(versionInfo->VersionFileRelativePath());
    created->nTargetPlatform = versionInfo->nTargetPlatform;
    created->apkbuildType = versionInfo->apkbuildType;
    AssetBundleVersionControl::Instance().AddAssetBundleVersionInfo(created);
}

void AssetBundleVersionControlHelper::RefreshVersionInfo(const VersionInfo& versionInfo,
                                                         const std::string& packagePath) {
    if (!versionInfo) return;
    auto& registry = AssetBundleVersionControl::Instance();
    registry.OverrideVersionConfig(versionInfo);
    registry.IndexAssetBundleInfoData(packagePath, versionInfo->Infos());
    if (auto* resources = ResManager::Instance()) resources->LoadMapping(packagePath);
}

AssetBundleVersionControlHelper::VersionInfo AssetBundleVersionControlHelper::LoadVersionInfo(
    const std::string& packagePath, const std::string& fileDir) {
    auto item = AssetBundleVersionControl::Instance().GetPackagePathItem(packagePath);
    if (!item) return nullptr;
    auto versionInfo = std::make_shared<AssetBundleVersionInfo>(packagePath);
    versionInfo->VersionFileRelativePath(item->VersionDataPath);
    std::optional<std::string> bytes;
    try {
        bytes = FileHelper::ReadPersistentFileBytes(PathTool::CombineChecked(fileDir, item->VersionDataPath));
    } catch (const UnsafePathError& error) {
        LMDebuger::LogError(error.what(), LoggeTag::FRAMEWORK);
        return nullptr;
    }
    if (!bytes || !versionInfo->DeserializeNew(*bytes)) return nullptr;
    return versionInfo;
}

}  // namespace FrameWork
