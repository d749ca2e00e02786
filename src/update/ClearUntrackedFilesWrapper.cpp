/*
 * Removes files from the download folder that are neither known as downloaded bundles nor needed
 * by the catalogue. OnExecute first takes a snapshot of the names to spare, then passes
 * CollectAndDelete a callback that tests each file against it. Registry records are read under the
 * catalogue's read lock, while the deletion works from the copied names alone.
 */
#include "update/ClearUntrackedFilesWrapper.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "content/AssetBundleInfo.h"
#include "content/AssetBundleVersionControl.h"
#include "content/AssetBundleVersionInfo.h"
#include "content/AssetPackagePath.h"
#include "content/CatalogueLock.h"
#include "framework/FrameWorkConfig.h"
#include "framework/GameConfig.h"
#include "framework/PathTool.h"

namespace FrameWork {

namespace fs = std::filesystem;

ClearUntrackedFilesWrapper::Snapshot ClearUntrackedFilesWrapper::TakeSnapshot() {
    Snapshot snapshot;
    auto& registry = AssetBundleVersionControl::Instance();
    std::vector<std::string> packages{"/"};
    registry.ForeachPackagePathItem([&](const std::shared_ptr<AssetPackagePath>& entry) {
        auto guard = CatalogueLock::Read();
        packages.push_back(entry->DataPath);
    });
    if (const auto* config = GameConfig::Config()) {
        // Both sets hold names relative to the download folder with forward slashes, the form
        // OnExecute compares against.
        snapshot.kept.insert(config->AssetSplitPackageConfigPath);
        for (const auto& path : packages) {
            // The names the registry gives the package's version data files;
            // without a configured name there are none.
            if (config->VersionDataFileName.empty()) break;
            // A package path that is refused here is passed over, and the remaining packages still
            // get their names kept.
            try {
                const std::string name = AssetBundleVersionInfo::GenerateVersionDataFileName(path);
                snapshot.kept.insert(name);
                snapshot.kept.insert(AssetBundleVersionInfo::ConvertPath(name));
            } catch (const std::invalid_argument&) {
            }
        }
    }
    // The root package is put in by hand and may be registered too. Sorting comes first because
    // unique drops only neighbours: "/", "a", "/" becomes "/", "/", "a" and then "/", "a".
    std::sort(packages.begin(), packages.end());
    packages.erase(std::unique(packages.begin(), packages.end()), packages.end());
    for (const auto& path : packages) {
        auto version = registry.GetAssetBundleVersionInfo(path);
        if (!version) continue;
        const auto records = version->InfoList();
        auto guard = CatalogueLock::Read();
        // Records with another routing are left out, so a file in the download folder matching
        // only such a record is deleted.
        for (const auto& record : records)
            if (record && record->Rounting == RountingType::Update)
                snapshot.tracked.insert(record->assetBundleName);
    }
    return snapshot;
}

void ClearUntrackedFilesWrapper::OnExecute() {
    const fs::path root = PathTool::DownLoadPath();
    const Snapshot snapshot = TakeSnapshot();
    CollectAndDelete(root, "clear untracked files failed.", true, [&](const fs::path& file) {
        if (file.extension() == ".data") return;
        // Relative to the root however it is spelled (with or without a
        // closing separator).
        std::string name = file.lexically_relative(root).generic_string();
        std::replace(name.begin(), name.end(), '\\', '/');
        if (snapshot.kept.count(name) || snapshot.tracked.count(name)) return;
        DeleteFile(file);
    });
    Handler()->MarkRatio(0.7f);
    ReportFinished();
}

}  // namespace FrameWork
