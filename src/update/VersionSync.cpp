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

namespace FrameWork {

namespace {

using VersionInfo = AssetBundleVersionControlHelper::VersionInfo;

// Marks the remote records the device does not hold as they are: new ones
// and those whose MD5 or size differ from the installed record. Until the
// update commits, the download folder's file of such a bundle is the old one.
void MarkPendingChanges(const AssetBundleVersionInfo& installed, AssetBundleVersionInfo& remote) {
    auto guard = CatalogueLock::Write();
    remote.Infos()->ForEach([&installed](const std::string& name, std::shared_ptr<AssetBundleInfo>& record) {
        if (!record) return;
        const auto* old = installed.Infos()->Find(name);
        record->PendingChange =
            !old || !*old || (*old)->md5key != record->md5key || (*old)->size != record->size;
    });
}

}  // namespace

bool AssetBundleVersionControlHelper::SyncRemoteVersionData(const std::string& packageName,
                                                            const VersionInfo& remoteVersion) {
    if (!remoteVersion || packageName.empty()) return false;
    // Data whose read failed holds no records: adopting it would drop every
    // bundle of the package.
    if (remoteVersion->LastReadFailed()) {
        Util::LogFirebaseException(fmt::format(
            "Failed to sync the version data of '{}': the remote data did not read.", packageName));
        return false;
    }
    auto& registry = AssetBundleVersionControl::Instance();
    auto current = registry.GetAssetBundleVersionInfo(packageName);
    if (!current) {
        // Nothing installed can be lost: saved and registered at once.
        bool saved = registry.SaveVersionData(*remoteVersion);
        registry.LoadAssetBundlerVersionInfo(packageName, remoteVersion);
        return saved;
    }
    auto item = registry.GetPackagePathItem(packageName);
    if (!item) return false;
    // A second sync before the first committed still compares with what is
    // installed, not with the data that never arrived.
    auto pending = registry.GetPending(packageName);
    VersionInfo installed = pending ? pending->installed : current;
    std::string installedName;
    try {
        installedName =
            pending ? pending->installedName : AssetBundleVersionInfo::ConvertPath(item->VersionDataPath);
        ContentNames::CheckRelativeName(installedName, "the version data name");
    } catch (...) {
        Util::LogFirebaseException(fmt::format("Failed to sync the version data of '{}': {}", packageName,
                                               CurrentExceptionTypeAndText()));
        return false;
    }
    if (item->Builtin) {
        // Taken first: the remote data may share records with the installed
        // data, and the diff routes them Update.
        RoutingTable before = RoutingByName(*installed);
        auto changed = Diff(installed, remoteVersion, {});
        auto guard = CatalogueLock::Write();
        remoteVersion->Infos()->ForEach(
            [&before](const std::string& name, std::shared_ptr<AssetBundleInfo>& record) {
                auto it = before.find(name);
                record->Rounting = it == before.end() ? RountingType::Update : it->second;
            });
        for (const auto& record : *changed->Files()) record->Rounting = RountingType::Update;
        remoteVersion->PackagePathName = current->PackagePathName;
    }
    // The installed data and every bundle file stay as they are until the
    // update commits (AssetsVersionData.RefreshUpdateAssets); the remote data
    // waits beside them as the pending copy.
    if (installed.get() != remoteVersion.get()) MarkPendingChanges(*installed, *remoteVersion);
    registry.SetPending(packageName, {installed, remoteVersion, installedName});
    bool saved = registry.SaveVersionData(*remoteVersion);
    // Registered even when the file did not save: the downloads are checked
    // against it, and the installed file on disk is what the next start reads.
    registry.LoadAssetBundlerVersionInfo(packageName, remoteVersion);
    return saved;
}

void AssetBundleVersionControlHelper::AddAssetInfo(const std::string& packagePath,
                                                   const std::shared_ptr<AssetBundleInfo>& bundleInfo) {
    if (!bundleInfo) return;
    auto versionInfo = AssetBundleVersionControl::Instance().GetAssetBundleVersionInfo(packagePath);
    if (!versionInfo) return;
    if (!ContentNames::IsSafeRelativeName(bundleInfo->assetBundleName) ||
        ContentNames::IsFrameworkFileName(bundleInfo->assetBundleName)) {
        LMDebuger::LogError(
            fmt::format("Failed to add the bundle record '{}' to '{}': the name would leave the "
                        "bundle folder or land on one of the framework's own files.",
                        bundleInfo->assetBundleName, packagePath),
            LoggeTag::FRAMEWORK);
        return;
    }
    versionInfo->AddAssetInfo(bundleInfo);
    AssetBundleVersionControl::Instance().SaveVersionData(*versionInfo);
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
