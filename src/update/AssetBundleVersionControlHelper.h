#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "content/AssetBundleInfo.h"
#include "content/AssetBundleVersionInfo.h"
#include "update/VersionDiffFile.h"

namespace luab {
class Ref;
}

namespace FrameWork {

class AssetsVersionData;

// The version-data operations the hot-update scripts drive an update with:
// diffs of local against remote data, completeness and integrity checks of
// packages, adopting remote data, sizes, and the factories of download
// lists. Every operation is offered to the scripts.
//
// Main thread. Records are changed under the catalogue lock, because
// download and extraction workers read them while they run; file checks run
// outside it. Names from version data become paths only through checked
// joins, so no record can reach a file outside its folder.
class AssetBundleVersionControlHelper {
public:
    using VersionInfo = std::shared_ptr<AssetBundleVersionInfo>;
    using DiffFile = std::shared_ptr<VersionDiffFile>;

    // The remote records to download: missing locally, changed, or whose
    // local file is missing or damaged (an intact copy under the temporary
    // folder's `tempVersion` counts as good). Routes every remote record
    // Update, listed or not. One side null lists the other side's records;
    // both null raise "oldVersion or newVersion is nil".
    static DiffFile Diff(const VersionInfo& oldVersion, const VersionInfo& newVersion,
                         const std::string& tempVersion);
    // The remote records missing locally or whose MD5 or size differ; no
    // file is looked at and no routing changes.
    static DiffFile DiffWithoutCheck(const VersionInfo& oldVersion, const VersionInfo& newVersion);
    // A package's records whose files are missing or damaged; null for a
    // package without version data.
    static DiffFile ValidateVersionDataFile(const std::string& dataPath, const std::string& tempPath);
    // Whether every bundle of the package is present and intact. An
    // internal error is reported and answers true, so a check that cannot
    // run never blocks the game.
    static bool CheckPackageAssetIsFullCompleted(const std::string& dataPath);
    // The same over a Lua array of package paths: false at the first
    // incomplete one.
    static bool CheckPackageAssetIsFullCompleted(const luab::Ref& packagePaths);

    // Adopts remote version data for a package: carries the routing over
    // (built-in packages) and registers it, so the downloads are checked
    // against it. For a package with installed data nothing installed
    // changes: the data is saved as the pending copy beside the installed
    // file and its changed bundles count as absent until
    // AssetsVersionData.RefreshUpdateAssets commits them (PendingVersionData);
    // a package the device never had is saved at once. False, with nothing
    // changed, without remote data or for a registered package the
    // configuration has no entry for; false as well when the file cannot be
    // saved (the registry then holds the data).
    static bool SyncRemoteVersionData(const std::string& packageName, const VersionInfo& remoteVersion);
    // New version data holding the unchanged records (the local ones, with
    // their routing); neither saved nor registered.
    static VersionInfo GenHotUpdateMainVersion(const VersionInfo& local, const VersionInfo& remoteVersion);
    // Adds one record (routed Update) to a package's version data and
    // rewrites its file. A record whose name would leave the bundle folder is
    // refused: written, it would make the whole file unreadable.
    static void AddAssetInfo(const std::string& packagePath,
                             const std::shared_ptr<AssetBundleInfo>& bundleInfo);
    // Registers empty version data for a new package path with the header
    // of `versionInfo`, unless the path has some.
    static void CopyAssetBundleVersionBasicInfo(const std::string& packagePath,
                                                const VersionInfo& versionInfo);
    // Installs version data, rewrites its file, re-indexes it under
    // `packagePath` and reloads that package's asset file map.
    static void RefreshVersionInfo(const VersionInfo& versionInfo, const std::string& packagePath);
    // A package's version data read from `fileDir`; null for a package the
    // configuration does not know or a file that does not read.
    static VersionInfo LoadVersionInfo(const std::string& packagePath, const std::string& fileDir);

    // 0 for an unknown package.
    static int32_t GetPackagePathVersion(const std::string& packagePath);
    // Sizes are summed wide and narrowed to 32 bits with wrap-around.
    static int32_t GetPackagePathTotalSize(const std::string& packagePath);
    // Only bundles on the device and intact; with `deletable` only
    // downloaded ones.
    static int32_t GetPackagePathSize(const std::string& packagePath, bool deletable);
    // Deletes the package's folder in the download folder: the whole
    // download folder for the main package ("/"). A package path that is not
    // a plain path below the download folder is refused and logged.
    static void DeletePackagePathAssets(const std::string& packagePath);

    // The host's reachability: 0 none, 1 mobile data network, 2 local area
    // network; 0 without a host.
    static int32_t NetworkState();

    // Download-list factories: any error is logged and answers null.
    static std::shared_ptr<AssetsVersionData> GetAssetVersionData(const luab::Ref& table);
    static std::shared_ptr<AssetsVersionData> GetListPackageAssetVersionData(
        const luab::Ref& versionInfoTable, const std::string& savePath);
    static std::shared_ptr<AssetsVersionData> GetPackageAssetVersionData(const VersionInfo& versionInfo);

private:
    using RoutingTable = std::unordered_map<std::string, RountingType>;
    // The routing of every record by name, as it is now.
    static RoutingTable RoutingByName(const AssetBundleVersionInfo& versionInfo);
};

}  // namespace FrameWork
