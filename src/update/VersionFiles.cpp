#include "update/VersionFiles.h"

#include <stdexcept>

#include <fmt/format.h>

#include "content/ContentNames.h"
#include "framework/PathTool.h"

namespace FrameWork {

const std::string& VersionFiles::DownloadRoot() {
    const std::string& root = PathTool::DownLoadPath();
    // Without a download folder every join would land relative to the
    // working folder, or on the file system root for a package path.
    if (root.empty())
        throw UnsafePathError("Failed to form a download path: the download folder is not set.");
    return root;
}

std::string VersionFiles::DownloadFile(std::string_view name) {
    return PathTool::CombineChecked(DownloadRoot(), name);
}

std::string VersionFiles::TempFile(std::string_view tag, std::string_view name) {
    return PathTool::CombineChecked(PathTool::CombineChecked(PathTool::TempDownLoadPath(), tag), name);
}

std::string VersionFiles::PackageFolder(std::string_view dataPath) {
    const std::string& root = DownloadRoot();
    if (!ContentNames::IsSafePackagePath(dataPath))
        throw UnsafePathError(fmt::format(
            "Failed to form the folder of the package '{}': it is not a package path.", dataPath));
    if (dataPath == "/") return root;
    return PathTool::CombineChecked(root, dataPath.substr(1));
}

bool VersionFiles::TempCopyIntact(const AssetBundleInfo& record, std::string_view tag) {
    try {
        return record.CheckInPath(TempFile(tag, record.assetBundleName));
    } catch (...) {
        return false;
    }
}

bool VersionFiles::Intact(const AssetBundleInfo& record, const AssetBundleInfo* compare) {
    try {
        return record.VerifyIntegrity(compare);
    } catch (...) {
        return false;
    }
}

const AssetBundleInfo& VersionFiles::Record(const std::shared_ptr<AssetBundleInfo>& record) {
    if (!record)
        throw std::logic_error("Failed to read a bundle record: the version data holds a null record.");
    return *record;
}

}  // namespace FrameWork
