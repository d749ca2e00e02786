/*
 * Turns bundle names, tags and package paths into checked file paths, and answers whether files
 * are intact or a folder may be deleted. Joins start from the download folder or the temporary
 * folder and go through CombineChecked. Path errors are raised to the caller, whereas the two file
 * checks turn any exception into false.
 */
#include "update/VersionFiles.h"

#include <filesystem>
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
    // Joined in two steps so that the tag is held to the temporary folder and the name to the
    // tag's folder; one join of both would let a name climb into a sibling tag.
    return PathTool::CombineChecked(PathTool::CombineChecked(PathTool::TempDownLoadPath(), tag), name);
}

std::string VersionFiles::PackageFolder(std::string_view dataPath) {
    const std::string& root = DownloadRoot();
    if (!ContentNames::IsSafePackagePath(dataPath))
        throw UnsafePathError(fmt::format(
            "Failed to form the folder of the package '{}': it is not a package path.", dataPath));
    if (dataPath == "/") return root;
    // The leading '/' is dropped to make the path relative: "/a/b" becomes "a/b" below the root.
    return PathTool::CombineChecked(root, dataPath.substr(1));
}

namespace {

// Absolute and lexically normal, without a trailing '/'.
std::string Normal(const std::string& path) {
    std::error_code ec;
    // Works on the text, so the folder need not exist: "/data/x/../y/" becomes "/data/y".
    std::string out = std::filesystem::absolute(path, ec).lexically_normal().generic_string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

bool Below(const std::string& path, const std::string& folder) {
    // The character after the prefix must be '/', otherwise "/data/ab" would pass as lying below
    // "/data/a". A path equal to the folder is not below it.
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

}  // namespace

bool VersionFiles::DisposableFolder(const std::string& folder) {
    const std::string& persistent = PathTool::PersistentDataPath();
    // File system calls end a path at a NUL, so the folder checked here could differ from the one
    // deleted.
    if (folder.empty() || persistent.empty() || folder.find('\0') != std::string::npos) return false;
    const std::string path = Normal(folder);
    const std::string download =
        Normal(PathTool::DownLoadPath().empty() ? persistent : PathTool::DownLoadPath());
    // With persistent folder "/p" and download folder "/p/d/e", "/p/cache" passes, while "/p",
    // "/p/d" and "/p/d/e" are refused.
    return Below(path, Normal(persistent)) && path != download && !Below(download, path);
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
