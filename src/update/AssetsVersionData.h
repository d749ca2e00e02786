#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/AssetBundleVersionInfo.h"
#include "content/PendingVersionData.h"
#include "update/VersionDiffFile.h"

namespace luab {
class Ref;
}

namespace FrameWork {

// A download list for the scripts, built from asset paths (each asset's
// bundle and dependencies that are not intact on the device), from package
// paths (their records that fail validation) or from remote version data
// (the diff with the registered data). After the download it moves the
// verified files from the save folder into the download folder; it changes
// no record and no registry entry, the scripts adopt the records after.
// Main thread.
class AssetsVersionData {
public:
    using BundleList = FrameWork::VersionDiffFile::BundleList;

    // From a Lua array of asset paths, or with `isVersionInfo` of package
    // paths validated against `tempPath`. Raises when the list cannot be
    // built (the argument is no array, an asset or bundle is unknown).
    AssetsVersionData(const luab::Ref& table, bool isVersionInfo, const std::string& tempPath);
    // The diff of the registered version data of its package with
    // `remoteVersionData` (which routes the remote records Update).
    explicit AssetsVersionData(const std::shared_ptr<AssetBundleVersionInfo>& remoteVersionData);
    explicit AssetsVersionData(const std::vector<std::string>& assetList);

    const std::shared_ptr<FrameWork::VersionDiffFile>& VersionDiffFile() const { return m_versionDiffFile; }
    // Empty version data the scripts may fill for the one-package move.
    const std::shared_ptr<AssetBundleVersionInfo>& VersionInfo() const { return m_versionInfo; }

    // The bundles the asset paths need, each once at its first place. An
    // asset the file maps or a bundle the version data do not know is
    // reported and raises. Null (logged) when `table` is no Lua array.
    std::shared_ptr<BundleList> GetAssetBundleListByTable(const luab::Ref& table) const;
    // The records of the listed packages that fail validation, package after
    // package (a bundle two packages list comes twice). Null (logged) when
    // `table` is no Lua array or an element is empty; a package without
    // version data raises.
    std::shared_ptr<BundleList> GetAssetBundleListByListVersionData(const luab::Ref& table,
                                                                    const std::string& tempPath) const;
    std::shared_ptr<BundleList> GetAssetBundleList(const std::vector<std::string>& assetList) const;

    // FileByteSize of the list; 0 without one.
    uint32_t TotalSize() const;

    // Installs the downloaded bundles of the listed packages (this object's
    // own VersionInfo with a nil table) from `savePath`: every needed file
    // is checked first, and one that is missing or does not match its
    // record answers false with nothing installed changed. Otherwise each
    // package commits (PendingVersionData): journal, pending version data
    // over the installed file, moves, deletions of dropped bundles'
    // files, journal removed. Then `savePath` is deleted whatever the
    // result, so that a failed update is downloaded again; only a folder
    // below the persistent data folder that neither is nor holds the
    // download folder is deleted (else logged).
    bool RefreshUpdateAssets(const std::string& savePath, const luab::Ref& packagePathTable);
    // The same for one package; the save folder stays.
    bool RefreshUpdateAssets(const std::shared_ptr<AssetBundleVersionInfo>& versionInfo,
                             const std::string& savePath);

private:
    struct Commit {
        std::shared_ptr<AssetBundleVersionInfo> versionInfo;
        // The package whose pending data this is, if any.
        std::optional<std::string> package;
        std::string installedName;
        PendingVersionData::Journal journal;
        bool journaled = false;
    };
    // Checks a package's files and lists what its commit moves and deletes;
    // false at a file that fails its check.
    static bool PlanPackage(const std::shared_ptr<AssetBundleVersionInfo>& versionInfo,
                            const std::string& savePath, std::vector<Commit>& commits);
    static void CommitPackages(std::vector<Commit>& commits);
    void Store(std::shared_ptr<BundleList> list);
    static std::shared_ptr<BundleList> Require(std::shared_ptr<BundleList> list, const char* what);

    std::shared_ptr<FrameWork::VersionDiffFile> m_versionDiffFile;
    std::shared_ptr<AssetBundleVersionInfo> m_versionInfo;
};

}  // namespace FrameWork
