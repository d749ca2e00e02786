// Integrity and completeness checks of registered packages, their sizes and
// the deletion of a package's downloaded files.
#include <fmt/format.h>

#include "content/AssetBundleVersionControl.h"
#include "framework/ExceptionText.h"
#include "framework/FileHelper.h"
#include "framework/PathTool.h"
#include "framework/LMDebuger.h"
#include "framework/Util.h"
#include "update/AssetBundleVersionControlHelper.h"
#include "update/VersionFiles.h"
#include "update/VersionLuaArray.h"

namespace FrameWork {

namespace {

// Null for an empty path without asking the registry. Callers treat null as "not registered" and
// pick their own answer for it.
std::shared_ptr<AssetBundleVersionInfo> Registered(const std::string& packagePath) {
    if (packagePath.empty()) return nullptr;
    return AssetBundleVersionControl::Instance().GetAssetBundleVersionInfo(packagePath);
}

// Sizes are unsigned 32-bit each and the results signed 32-bit: summed in
// 64 bits and narrowed once, which wraps without any signed overflow.
int32_t Narrow(uint64_t total) {
    // A total of 3000000000 comes out as -1294967296, so callers may see a negative size.
    return static_cast<int32_t>(static_cast<uint32_t>(total));
}

}  // namespace

// Builds the list of bundles still to fetch. Null means the package is not registered; an empty
// list means nothing is missing. A null record in the version data raises from
// VersionFiles::Record.
AssetBundleVersionControlHelper::DiffFile AssetBundleVersionControlHelper::ValidateVersionDataFile(
    const std::string& dataPath, const std::string& tempPath) {
    auto versionInfo = Registered(dataPath);
    if (!versionInfo) return nullptr;
    auto listed = std::make_shared<VersionDiffFile::BundleList>();
    for (const auto& entry : versionInfo->InfoList()) {
        const AssetBundleInfo& record = VersionFiles::Record(entry);
        // A good copy already waiting in the temporary folder counts as present, so it is not
        // fetched again. With an empty tempPath only IsExist decides.
        if (!tempPath.empty() && VersionFiles::TempCopyIntact(record, tempPath)) continue;
        if (record.IsExist()) continue;
        // Pushes the shared pointer, so the list refers to the registered record itself and later
        // changes to that record show in both.
        listed->push_back(entry);
    }
    return std::make_shared<VersionDiffFile>(std::move(listed));
}

// Stops at the first bundle that does not exist. An unregistered package is incomplete, while a
// registered one without records is complete.
bool AssetBundleVersionControlHelper::CheckPackageAssetIsFullCompleted(const std::string& dataPath) {
    try {
        auto versionInfo = Registered(dataPath);
        if (!versionInfo) return false;
        for (const auto& entry : versionInfo->InfoList())
            if (!VersionFiles::Record(entry).IsExist()) return false;
        return true;
    } catch (...) {
        Util::LogFirebaseException(CurrentExceptionTypeAndText());
        return true;
    }
}

bool AssetBundleVersionControlHelper::CheckPackageAssetIsFullCompleted(const luab::Ref& packagePaths) {
    auto items = VersionLuaArray::Read(packagePaths);
    if (!items) {
        LMDebuger::LogError("CheckPackageAssetIsFullCompleted 参数有误", LoggeTag::FRAMEWORK);
        return false;
    }
    // A nil element becomes an empty path, which is never registered and so makes the whole answer
    // false. An empty array answers true.
    for (const auto& path : *items)
        if (!CheckPackageAssetIsFullCompleted(path.value_or(std::string()))) return false;
    return true;
}

int32_t AssetBundleVersionControlHelper::GetPackagePathVersion(const std::string& packagePath) {
    auto versionInfo = Registered(packagePath);
    // The 0 for an unregistered package looks the same as a registered version 0, which
    // CopyAssetBundleVersionBasicInfo creates.
    return versionInfo ? versionInfo->PackageVersion : 0;
}

int32_t AssetBundleVersionControlHelper::GetPackagePathTotalSize(const std::string& packagePath) {
    auto versionInfo = Registered(packagePath);
    return versionInfo ? Narrow(versionInfo->TotalFileSize()) : 0;
}

// Sums only bundles that pass the integrity check, unlike GetPackagePathTotalSize, which takes the
// total from the version data.
int32_t AssetBundleVersionControlHelper::GetPackagePathSize(const std::string& packagePath, bool deletable) {
    auto versionInfo = Registered(packagePath);
    if (!versionInfo) return 0;
    uint64_t total = 0;
    for (const auto& entry : versionInfo->InfoList()) {
        const AssetBundleInfo& record = VersionFiles::Record(entry);
        // With an intact Update bundle of 100 bytes and an intact one of 50 routed otherwise, the
        // result is 100 when deletable is set and 150 when not.
        if (deletable && record.Rounting != RountingType::Update) continue;
        if (VersionFiles::Intact(record, nullptr)) total += record.size;
    }
    return Narrow(total);
}

void AssetBundleVersionControlHelper::DeletePackagePathAssets(const std::string& packagePath) {
    auto item = AssetBundleVersionControl::Instance().GetPackagePathItem(packagePath);
    if (!item) return;
    // The package path may come from a downloaded configuration and goes
    // into a recursive delete: only the download folder or a folder below it.
    std::string folder;
    try {
        // For the package "/" this is the whole download folder, so the files of other packages
        // below it go too. A refused path is logged and nothing is deleted.
        folder = VersionFiles::PackageFolder(item->DataPath);
    } catch (const UnsafePathError& error) {
        LMDebuger::LogError(error.what(), LoggeTag::FRAMEWORK);
        return;
    }
    FileHelper::DeleteDirectory(folder, true);
}

}  // namespace FrameWork
