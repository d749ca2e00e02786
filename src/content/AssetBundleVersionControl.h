#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "content/AssetBundleVersionInfo.h"
#include "content/AssetPackageConfig.h"
#include "content/CatalogueLock.h"
#include "content/OrderedDictionary.h"
#include "framework/Singleton.h"
#include "platform/host/Routine.h"

namespace FrameWork {

class FrameWorkConfig;

// The version registry: the split-package configuration in use, every
// package's version data by package path, and an index from package path to
// that package's record dictionary (the very dictionary of its version
// data), searched in the order packages were first entered.
//
// The main thread builds and changes it; download and extraction workers
// read it. Every operation holds the catalogue lock (CatalogueLock) over
// the tables; callbacks and file work run outside it.
class AssetBundleVersionControl : public Singleton<AssetBundleVersionControl> {
public:
    using VersionTable = OrderedDictionary<std::string, std::shared_ptr<AssetBundleVersionInfo>>;
    using IndexTable =
        OrderedDictionary<std::string, std::shared_ptr<AssetBundleVersionInfo::RecordDictionary>>;
    using ProcessFunc = std::function<void(float)>;

    // Loads configuration and registry over several frames; `onProcess`
    // receives 0.1 after the configuration and 0.02 per package entry.
    host::Routine AsyInitialize(ProcessFunc onProcess);
    void Initialize() { Reset(); }
    // Empties the tables, then loads the configuration and every package's
    // version data at once. Raises "LoadSplitConfig Exception" when neither
    // copy of the configuration reads.
    void Reset();

    std::shared_ptr<AssetBundleInfo> GetAssetBundleInfo(std::string_view bundleName) const;
    std::shared_ptr<AssetBundleVersionInfo> GetAssetBundleVersionInfo(std::string_view packagePath) const;
    bool ContainAssetBundleVersionInfo(std::string_view packPath) const;
    void LoadAssetBundlerVersionInfo(const std::string& packagePath,
                                     const std::shared_ptr<AssetBundleVersionInfo>& versionInfo);
    void IndexAssetBundleInfoData(
        const std::string& packagePath,
        const std::shared_ptr<AssetBundleVersionInfo::RecordDictionary>& bundleInfo);
    void AddAssetBundleVersionInfo(const std::shared_ptr<AssetBundleVersionInfo>& versionInfo);
    // Registers it and writes it to the download folder; version data whose
    // last read failed is refused (reported, the current entry kept).
    void OverrideVersionConfig(const std::shared_ptr<AssetBundleVersionInfo>& versionInfo);
    bool RemoveAssetBunldeVersionInfo(std::string_view packagePath);
    // Makes it current, writes it, and has the resource manager load the
    // maps of the packages it adds (ResManager.LoadMapping). A
    // configuration that is not usable (failed read, absent table) is
    // refused: reported, the current one kept.
    void OverridePackageConfig(const std::shared_ptr<AssetPackageConfig>& packageConfig);
    std::shared_ptr<AssetPackageConfig> GetPackageConfig() const;
    int32_t GetPackageConfigVersion() const;
    std::shared_ptr<AssetPackagePath> GetPackagePathItem(std::string_view path) const;
    std::shared_ptr<AssetPackageItem> GetPackageItem(int32_t packageId) const;
    // Every entry in table order; a callback's exception is swallowed.
    void ForeachPackagePathItem(
        const std::function<void(const std::shared_ptr<AssetPackagePath>&)>& callback) const;
    void ForeachPackageItem(
        const std::function<void(const std::shared_ptr<AssetPackageItem>&)>& callback) const;
    static ::FrameWork::FrameWorkConfig* FrameWorkConfig();

    // Remote version data adopted for a package whose installed data it
    // will replace once its bundles are on the device (PendingVersionData).
    struct PendingEntry {
        std::shared_ptr<AssetBundleVersionInfo> installed;
        std::shared_ptr<AssetBundleVersionInfo> pending;
        // The relative new-layout name of the installed file.
        std::string installedName;
    };
    void SetPending(const std::string& packagePath, PendingEntry entry);
    std::optional<PendingEntry> GetPending(std::string_view packagePath) const;
    // The package whose pending data is `versionInfo`, if any.
    std::optional<std::string> PendingPackageOf(const AssetBundleVersionInfo* versionInfo) const;
    // Forgets the pending state of a package and clears its records'
    // PendingChange marks.
    void ClearPending(std::string_view packagePath);
    // Writes version data in the new layout to the download folder: to the
    // pending copy while its package has one, over the installed file
    // otherwise. False (reported) when it does not write.
    bool SaveVersionData(AssetBundleVersionInfo& versionInfo) const;
    // Why the main Lua bundle could not be used at the last load, or empty.
    std::string MainLuaBundleProblem() const;

    // Internal steps, public for the routing and the tests.
    void LoadSplitConfig();
    void LoadAssetBundleInfo();
    host::Routine AsyLoadAssetBundleInfo(ProcessFunc OnProcess);
    // A package's version data: the downloaded copy unless this is a first
    // or override install, else the packaged copy (then written to the
    // download folder); none when neither reads.
    static std::shared_ptr<AssetBundleVersionInfo> LoadBundleInfoConfig(const std::string& packagePath,
                                                                        const std::string& versionPath,
                                                                        bool builtin);
    static bool LoadFileBytesFromPersistent(const std::string& relativePath,
                                            std::optional<std::string>& buffer);
    static bool LoadFileBytesFromDocument(const std::string& relativePath,
                                          std::optional<std::string>& buffer);
    // The join the registry writes through: the download folder and a name
    // that must stay inside it.
    static std::string DownLoadPathOf(const std::string& relativePath);

private:
    friend class Singleton<AssetBundleVersionControl>;
    AssetBundleVersionControl() = default;

    void ClearTables();
    void NewTables();
    // With a configuration and package table: new, empty tables and the
    // package entries to load, in table order. None otherwise.
    std::optional<std::vector<std::shared_ptr<AssetPackagePath>>> BeginPackageLoad();
    void LoadPackage(const AssetPackagePath& entry);
    // The values of one table of the configuration in use, taken under the
    // lock so callbacks can run outside it; empty when there is none.
    template <class Table>
    auto Snapshot(std::optional<Table> AssetPackageConfig::*table) const {
        std::vector<std::decay_t<decltype(std::declval<Table>().begin()->value)>> out;
        auto guard = CatalogueLock::Read();
        if (!_assetPackageConfig || !(*_assetPackageConfig.*table)) return out;
        for (const auto& slot : *(*_assetPackageConfig.*table)) out.push_back(slot.value);
        return out;
    }

    // Routes, in memory, records of the download folder whose file is
    // missing or cut to their packaged copy when that has the same MD5;
    // reports the others.
    static void CheckDownloadedRecords(AssetBundleVersionInfo& info, const std::string& packagedName);
    static void PublishVersionDataNames(const AssetPackageConfig& config);

    std::shared_ptr<AssetPackageConfig> _assetPackageConfig;
    std::vector<std::pair<std::string, PendingEntry>> _pending;
    std::optional<VersionTable> _packageVersionInfo;
    std::optional<IndexTable> _assetBundleInfo;
};

}  // namespace FrameWork
