/*
 * Decides which version data each package runs with and answers lookups over it. A load reads the
 * split-package configuration first, because its entries name the packages, then reads each
 * package's version data from the download folder or the packaged copy and registers it in two
 * tables: version data by package path, and that data's record dictionary for searches by bundle
 * name. Remote data waiting to replace an installed package sits in a separate pending list that
 * redirects saves. The tables, the list and the configuration pointer are shared between threads
 * under the catalogue lock, while file work and callbacks run outside it.
 */
#include "content/AssetBundleVersionControl.h"

#include <optional>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>

#include "content/AssetBundleRouting.h"
#include "content/CatalogueLock.h"
#include "content/ContentNames.h"
#include "content/PendingVersionData.h"
#include "content/ResManager.h"
#include "framework/ExceptionText.h"
#include "framework/FileHelper.h"
#include "framework/GameConfig.h"
#include "framework/PathTool.h"
#include "framework/TimeSnapShot.h"
#include "framework/Util.h"

namespace FrameWork {

namespace {

// Throws instead of handing out null, so callers can use the reference without a test.
const ::FrameWork::FrameWorkConfig& Config() {
    const auto* config = GameConfig::Config();
    if (!config) throw std::logic_error("Failed to use the version registry: no configuration is installed.");
    return *config;
}

// Calls `callback` with each element; a callback's exception is swallowed
// and the walk goes on.
template <class T, class F>
void CallEach(const std::vector<std::shared_ptr<T>>& elements, const F& callback) {
    for (const auto& element : elements) {
        try {
            callback(element);
        } catch (...) {
        }
    }
}

// Brackets a stage of the start-up for TimeSnapShot; closes it also when
// the stage ends with a failure.
struct StageTimer {
    // In AsyInitialize this object lives in the coroutine frame, so the stage spans the frames the
    // load waits through and closes when the routine finishes or is destroyed.
    explicit StageTimer(const std::string& stage) { TimeSnapShot::SnapShot(stage); }
    ~StageTimer() { TimeSnapShot::End(); }
    // A copy would call End a second time for a single SnapShot.
    StageTimer(const StageTimer&) = delete;
    StageTimer& operator=(const StageTimer&) = delete;
};

// Fills `buffer` from `read`; a read that fails (reported) or gives nothing
// leaves it empty and answers false.
template <class Read>
bool LoadNonEmptyBytes(std::optional<std::string>& buffer, const Read& read) {
    try {
        buffer = read();
    } catch (...) {
        Util::LogFirebaseException(CurrentExceptionTypeAndText());
        buffer.reset();
        return false;
    }
    // Zero bytes count as no file, so the caller goes on to its next source. Callers dereference
    // the buffer only after true.
    if (buffer && !buffer->empty()) return true;
    buffer.reset();
    return false;
}

// The main Lua bundle, whichever width this process loads.
bool IsMainLuaBundle(std::string_view name) {
    // Pointer size picks the name: 4 bytes gives lua32, anything else lua64.
    return name == (sizeof(void*) == 4 ? "lua/lua32.bndl" : "lua/lua64.bndl");
}

// Written by the main thread while the registry loads, read by the Lua host
// when the sources do not start.
std::string& MainLuaProblem() {
    static std::string problem;
    return problem;
}

}  // namespace

// Also passed as the path function to AssetBundleVersionInfo::SerializeNew, so loads and saves
// resolve a relative name to the same file.
std::string AssetBundleVersionControl::DownLoadPathOf(const std::string& relativePath) {
    return PathTool::CombineChecked(PathTool::DownLoadPath(), relativePath);
}

::FrameWork::FrameWorkConfig* AssetBundleVersionControl::FrameWorkConfig() {
    return GameConfig::Config();
}

// Empties the tables in place and drops the pending list but leaves _assetPackageConfig, so the
// previous configuration stays readable until LoadSplitConfig swaps it.
void AssetBundleVersionControl::ClearTables() {
    auto guard = CatalogueLock::Write();
    if (_packageVersionInfo) _packageVersionInfo->Clear();
    if (_assetBundleInfo) _assetBundleInfo->Clear();
    _pending.clear();
}

// Installs fresh tables whatever state the optionals were in. A package whose version data does
// not read is then simply absent from both.
void AssetBundleVersionControl::NewTables() {
    auto guard = CatalogueLock::Write();
    _packageVersionInfo.emplace();
    _assetBundleInfo.emplace();
    _pending.clear();
}

void AssetBundleVersionControl::SetPending(const std::string& packagePath, PendingEntry entry) {
    auto guard = CatalogueLock::Write();
    // A package holds at most one slot: a second call for the same path overwrites the entry in
    // place, so the searches below can stop at the first match.
    for (auto& slot : _pending) {
        if (slot.first == packagePath) {
            slot.second = std::move(entry);
            return;
        }
    }
    _pending.emplace_back(packagePath, std::move(entry));
}

// Returns a copy of the entry. Its shared pointers keep both sets of version data alive after the
// lock is released, even if the slot is erased meanwhile.
std::optional<AssetBundleVersionControl::PendingEntry> AssetBundleVersionControl::GetPending(
    std::string_view packagePath) const {
    auto guard = CatalogueLock::Read();
    for (const auto& slot : _pending)
        if (slot.first == packagePath) return slot.second;
    return std::nullopt;
}

// Compares object identity, not contents or package path. A null argument matches nothing, even a
// slot whose pending pointer is null.
std::optional<std::string> AssetBundleVersionControl::PendingPackageOf(
    const AssetBundleVersionInfo* versionInfo) const {
    auto guard = CatalogueLock::Read();
    for (const auto& slot : _pending)
        if (versionInfo && slot.second.pending.get() == versionInfo) return slot.first;
    return std::nullopt;
}

void AssetBundleVersionControl::ClearPending(std::string_view packagePath) {
    auto guard = CatalogueLock::Write();
    for (auto it = _pending.begin(); it != _pending.end(); ++it) {
        if (it->first != packagePath) continue;
        // The marks sit on the records, which other holders may share and go on using, so they are
        // cleared before the slot lets go of them.
        if (it->second.pending)
            it->second.pending->Infos()->ForEach(
                [](const std::string&, std::shared_ptr<AssetBundleInfo>& record) {
                    if (record) record->PendingChange = false;
                });
        // Erasing invalidates the iterator, so the walk must end here; no second slot has this
        // path.
        _pending.erase(it);
        return;
    }
}

// Picks the target file under the lock and writes after releasing it, since the serializer takes
// the lock itself. A slot matches by object or by package path, so saving another object of the
// same package also goes to the pending copy and leaves the installed file as it was.
bool AssetBundleVersionControl::SaveVersionData(AssetBundleVersionInfo& versionInfo) const {
    std::optional<std::string> pendingPath;
    {
        auto guard = CatalogueLock::Read();
        for (const auto& slot : _pending) {
            if (slot.second.pending.get() == &versionInfo || slot.first == versionInfo.PackagePathName) {
                pendingPath = PendingVersionData::PendingPath(slot.second.installedName);
                break;
            }
        }
    }
    // A failed write is already reported by the serializer and comes back as false; the catch
    // takes what it lets through, such as a failure to create the parent folder.
    try {
        if (pendingPath) return versionInfo.SerializeNew(*pendingPath, false);
        return versionInfo.SerializeNew(&AssetBundleVersionControl::DownLoadPathOf);
    } catch (...) {
        Util::LogFirebaseException(fmt::format("Failed to save the version data of '{}': {}",
                                               versionInfo.PackagePathName, CurrentExceptionTypeAndText()));
        return false;
    }
}

std::string AssetBundleVersionControl::MainLuaBundleProblem() const {
    return MainLuaProblem();
}

// An absent table still publishes, as an empty list; null entries are skipped.
void AssetBundleVersionControl::PublishVersionDataNames(const AssetPackageConfig& config) {
    std::vector<std::string> names;
    if (config.AssetPackagePaths)
        for (const auto& slot : *config.AssetPackagePaths)
            if (slot.value) names.push_back(slot.value->VersionDataPath);
    ContentNames::SetVersionDataNames(std::move(names));
}

// Tests each record routed to Update against its file in the download folder, by presence and
// length, not by contents. With a record size of 1000 and a file of 400 bytes, the record goes to
// Local if the packaged version data lists the same name and MD5; otherwise it keeps its routing
// and the problem is reported. It runs before the data is registered, when only the loading call
// holds it, so the walk takes no lock.
void AssetBundleVersionControl::CheckDownloadedRecords(AssetBundleVersionInfo& info,
                                                       const std::string& packagedName) {
    std::shared_ptr<AssetBundleVersionInfo> packaged;
    bool packagedRead = false;
    info.Infos()->ForEach([&](const std::string& name, std::shared_ptr<AssetBundleInfo>& record) {
        if (!record || record->Rounting != RountingType::Update) return;
        std::string file;
        std::string why;
        // A failing name or file check becomes the reason text for this one record, and the walk
        // goes on to the next.
        try {
            file = DownLoadPathOf(name);
            if (!FileHelper::FileExists(file))
                why = "the file is missing";
            else if (FileHelper::fileSize(file) != static_cast<int64_t>(record->size))
                why = fmt::format("the file has {} bytes, not {}", FileHelper::fileSize(file), record->size);
        } catch (...) {
            why = CurrentExceptionTypeAndText();
        }
        if (why.empty()) return;
        // The packaged version data is read at the first bad record and at most once per call: the
        // flag is set before the read, so a failed read is not repeated for each further record.
        if (!packagedRead) {
            packagedRead = true;
            std::optional<std::string> buffer;
            auto read = std::make_shared<AssetBundleVersionInfo>(info.PackagePathName);
            if (LoadFileBytesFromDocument(packagedName, buffer) && read->DeserializeNew(*buffer))
                packaged = std::move(read);
        }
        auto copy = packaged ? packaged->GetAssetInfo(name) : nullptr;
        // The same name is not enough: with another MD5 the packaged bundle has other contents
        // than the record describes.
        if (copy && copy->md5key == record->md5key) {
            // Only this run's routing: the record stays as the server sent it.
            record->Rounting = RountingType::Local;
            return;
        }
        const std::string problem = fmt::format(
            "the bundle '{}' is routed to '{}', but {}, and the application package holds no copy "
            "with its MD5",
            name, file, why);
        if (IsMainLuaBundle(name)) MainLuaProblem() = problem;
        Util::LogFirebaseException("Failed to route a downloaded bundle: " + problem + ".");
    });
}

// Takes the same steps as Reset, spread over frames. The tables are emptied before the first wait,
// so lookups made during the load find nothing from an earlier run. The callback is held by value
// because it is used after the waits.
host::Routine AssetBundleVersionControl::AsyInitialize(ProcessFunc onProcess) {
    StageTimer stage("AssetBundleVersionControl.AsyInitialize");
    ClearTables();
    co_await host::WaitNextFrame{};
    LoadSplitConfig();
    if (onProcess) onProcess(0.1f);
    co_await host::WaitNextFrame{};
    co_await AsyLoadAssetBundleInfo(onProcess);
}

// The configuration has to load before the packages, whose list comes from it. If LoadSplitConfig
// throws, the tables stay empty.
void AssetBundleVersionControl::Reset() {
    ClearTables();
    LoadSplitConfig();
    LoadAssetBundleInfo();
}

// Tries the downloaded configuration, then the packaged one, each in a fresh object so that a
// broken file does not touch the one in use. Only an override install skips the downloaded copy; a
// first install still tries it, unlike LoadBundleInfoConfig.
void AssetBundleVersionControl::LoadSplitConfig() {
    const std::string& name = Config().AssetSplitPackageConfigPath;
    std::optional<std::string> buffer;
    if (!AssetBundleRouting::Instance().OverrideInstall) {
        auto downloaded = std::make_shared<AssetPackageConfig>();
        if (LoadFileBytesFromPersistent(name, buffer) && downloaded->Deserialize(*buffer)) {
            PublishVersionDataNames(*downloaded);
            auto guard = CatalogueLock::Write();
            _assetPackageConfig = std::move(downloaded);
            return;
        }
    }
    auto packaged = std::make_shared<AssetPackageConfig>();
    if (LoadFileBytesFromDocument(name, buffer) && packaged->Deserialize(*buffer)) {
        PublishVersionDataNames(*packaged);
        {
            // The pointer is copied, not moved, because Serialize below still needs the object.
            // The inner scope releases the lock before that write.
            auto guard = CatalogueLock::Write();
            _assetPackageConfig = packaged;
        }
        // A copy that cannot be written is no reason to stop: the packaged
        // copy reads again at the next start.
        try {
            packaged->Serialize();
        } catch (...) {
            Util::LogFirebaseException("Failed to copy the split-package configuration: " +
                                       CurrentExceptionTypeAndText());
        }
        return;
    }
    // Without a configuration there is no package list to go on with, so this failure is thrown,
    // not just reported.
    throw std::runtime_error("LoadSplitConfig Exception");
}

// The entries are copied out as shared pointers, so the asynchronous load can go on over its
// frames even if OverridePackageConfig installs another configuration meanwhile. The tables are
// renewed only once a package table is known to exist.
std::optional<std::vector<std::shared_ptr<AssetPackagePath>>> AssetBundleVersionControl::BeginPackageLoad() {
    auto config = GetPackageConfig();
    if (!config || !config->AssetPackagePaths) return std::nullopt;
    NewTables();
    std::vector<std::shared_ptr<AssetPackagePath>> entries;
    for (const auto& slot : *config->AssetPackagePaths) entries.push_back(slot.value);
    return entries;
}

// DataPath serves both as the registry key and as the PackagePathName of the version data. When
// neither copy reads, nothing is registered and the caller goes on to the next package.
void AssetBundleVersionControl::LoadPackage(const AssetPackagePath& entry) {
    if (auto data = LoadBundleInfoConfig(entry.DataPath, entry.VersionDataPath, false))
        LoadAssetBundlerVersionInfo(entry.DataPath, data);
}

void AssetBundleVersionControl::LoadAssetBundleInfo() {
    MainLuaProblem().clear();
    auto entries = BeginPackageLoad();
    if (!entries) return;
    for (const auto& entry : *entries) LoadPackage(*entry);
}

host::Routine AssetBundleVersionControl::AsyLoadAssetBundleInfo(ProcessFunc OnProcess) {
    // Cleared first, so a text found afterwards belongs to this load.
    MainLuaProblem().clear();
    auto entries = BeginPackageLoad();
    if (!entries) co_return;
    for (const auto& entry : *entries) {
        LoadPackage(*entry);
        // An increment, not a running total: five packages give five calls with 0.02.
        if (OnProcess) OnProcess(0.02f);
        co_await host::WaitNextFrame{};
    }
    co_await host::WaitNextFrame{};
}

// Uses one object for both attempts: a failed parse empties its records and header, so nothing of
// a broken download mixes into the packaged data. The new-layout name is settled first because the
// recovery and both reads need it; a version path of "a/ver.bytes" gives "a/new_ver.bytes".
std::shared_ptr<AssetBundleVersionInfo> AssetBundleVersionControl::LoadBundleInfoConfig(
    const std::string& packagePath, const std::string& versionPath, bool /*builtin*/) {
    auto info = std::make_shared<AssetBundleVersionInfo>(packagePath);
    info->VersionFileRelativePath(versionPath);
    std::string newName;
    try {
        newName = info->NewVersionFileRelativePath();
    } catch (...) {
        Util::LogFirebaseException(fmt::format("Failed to name the version data of '{}': {}", packagePath,
                                               CurrentExceptionTypeAndText()));
        return nullptr;
    }
    std::optional<std::string> buffer;
    const auto& routing = AssetBundleRouting::Instance();
    // Either flag makes the packaged data win, even over a downloaded copy that would read.
    const bool packagedWins = routing.OverrideInstall || routing.FirstInstall;
    // An update cut off earlier is finished or undone before its package loads.
    PendingVersionData::Recover(newName, packagedWins);
    if (!packagedWins) {
        if (LoadFileBytesFromPersistent(newName, buffer) && info->DeserializeNew(*buffer)) {
            // This may reroute records to the application package, so it runs before the data is
            // handed out for registration.
            CheckDownloadedRecords(*info, newName);
            return info;
        }
    }
    // A failed read above keeps the name this object had before it.
    if (LoadFileBytesFromDocument(info->NewVersionFileRelativePath(), buffer) &&
        info->DeserializeNew(*buffer)) {
        try {
            // The copy gives a later start something to read in the download folder. If it does
            // not write, the data in memory is still returned.
            info->SerializeNew(&AssetBundleVersionControl::DownLoadPathOf);
        } catch (...) {
            Util::LogFirebaseException(fmt::format("Failed to copy the version data of '{}': {}", packagePath,
                                                   CurrentExceptionTypeAndText()));
        }
        return info;
    }
    return nullptr;
}

// The path is joined inside the read function, so a name that the join refuses is reported and
// answers false, just like a file that cannot be read.
bool AssetBundleVersionControl::LoadFileBytesFromPersistent(const std::string& relativePath,
                                                            std::optional<std::string>& buffer) {
    return LoadNonEmptyBytes(
        buffer, [&] { return FileHelper::ReadPersistentFileBytes(DownLoadPathOf(relativePath)); });
}

bool AssetBundleVersionControl::LoadFileBytesFromDocument(const std::string& relativePath,
                                                          std::optional<std::string>& buffer) {
    return LoadNonEmptyBytes(buffer, [&] {
        ContentNames::CheckRelativeName(relativePath, "the packaged file name");
        return FileHelper::ReadStreamAssetUpdateFile(relativePath);
    });
}

// Searches package by package and returns the first match, so when two packages list the same
// bundle name, the one entered earlier wins. A slot may hold a null dictionary, which is passed
// over.
std::shared_ptr<AssetBundleInfo> AssetBundleVersionControl::GetAssetBundleInfo(
    std::string_view bundleName) const {
    auto guard = CatalogueLock::Read();
    if (!_assetBundleInfo) return nullptr;
    for (const auto& slot : *_assetBundleInfo) {
        if (!slot.value) continue;
        if (const auto* found = slot.value->Find(bundleName)) return *found;
    }
    return nullptr;
}

std::shared_ptr<AssetBundleVersionInfo> AssetBundleVersionControl::GetAssetBundleVersionInfo(
    std::string_view packagePath) const {
    if (packagePath.empty()) return nullptr;
    auto guard = CatalogueLock::Read();
    if (!_packageVersionInfo) return nullptr;
    const auto* found = _packageVersionInfo->Find(packagePath);
    return found ? *found : nullptr;
}

bool AssetBundleVersionControl::ContainAssetBundleVersionInfo(std::string_view packPath) const {
    auto guard = CatalogueLock::Read();
    return _packageVersionInfo && _packageVersionInfo->Contains(packPath);
}

// Both tables change under one lock, so no reader sees the package half registered. The index
// takes the dictionary object itself, so records added or removed later through the version data
// show up in GetAssetBundleInfo without another call here.
void AssetBundleVersionControl::LoadAssetBundlerVersionInfo(
    const std::string& packagePath, const std::shared_ptr<AssetBundleVersionInfo>& versionInfo) {
    if (!versionInfo || packagePath.empty()) return;
    auto guard = CatalogueLock::Write();
    if (!_packageVersionInfo) _packageVersionInfo.emplace();
    if (!_assetBundleInfo) _assetBundleInfo.emplace();
    _packageVersionInfo->Set(packagePath, versionInfo);
    _assetBundleInfo->Set(packagePath, versionInfo->Infos());
}

// Sets the search index alone and leaves the version data table as it is. A null dictionary is
// stored too; GetAssetBundleInfo skips it.
void AssetBundleVersionControl::IndexAssetBundleInfoData(
    const std::string& packagePath,
    const std::shared_ptr<AssetBundleVersionInfo::RecordDictionary>& bundleInfo) {
    auto guard = CatalogueLock::Write();
    if (!_assetBundleInfo) _assetBundleInfo.emplace();
    _assetBundleInfo->Set(packagePath, bundleInfo);
}

// Add does not replace, so a package already registered keeps its version data, whereas
// OverrideVersionConfig uses Set. The records are not indexed here: GetAssetBundleInfo finds them
// only once their dictionary is in the index.
void AssetBundleVersionControl::AddAssetBundleVersionInfo(
    const std::shared_ptr<AssetBundleVersionInfo>& versionInfo) {
    if (!versionInfo) return;
    auto guard = CatalogueLock::Write();
    if (!_packageVersionInfo) _packageVersionInfo.emplace();
    _packageVersionInfo->Add(versionInfo->PackagePathName, versionInfo);
}

void AssetBundleVersionControl::OverrideVersionConfig(
    const std::shared_ptr<AssetBundleVersionInfo>& versionInfo) {
    if (!versionInfo) return;
    // A failed read has emptied the object, so registering and saving it would replace a good
    // record list with an empty one.
    if (versionInfo->LastReadFailed()) {
        Util::LogFirebaseException(
            fmt::format("Failed to override the version data of '{}': its last read failed.",
                        versionInfo->PackagePathName));
        return;
    }
    {
        // The lock covers the table change only; the save below takes it again and writes a file.
        // The search index is not changed here.
        auto guard = CatalogueLock::Write();
        if (!_packageVersionInfo) _packageVersionInfo.emplace();
        _packageVersionInfo->Set(versionInfo->PackagePathName, versionInfo);
    }
    SaveVersionData(*versionInfo);
}

bool AssetBundleVersionControl::RemoveAssetBunldeVersionInfo(std::string_view packagePath) {
    if (packagePath.empty()) return false;
    auto guard = CatalogueLock::Write();
    // An unregistered path returns here, before the index or the pending list is touched.
    if (!_packageVersionInfo || !_packageVersionInfo->Remove(packagePath)) return false;
    if (_assetBundleInfo) _assetBundleInfo->Remove(packagePath);
    // Its pending data goes with it; the copy on disk is settled at the next start.
    std::erase_if(_pending, [&](const auto& slot) { return slot.first == packagePath; });
    return true;
}

void AssetBundleVersionControl::OverridePackageConfig(
    const std::shared_ptr<AssetPackageConfig>& packageConfig) {
    if (!packageConfig) return;
    if (!packageConfig->IsUsable()) {
        // Only a result that is present and false is named a failed read; otherwise the refusal is
        // put down to a missing table.
        Util::LogFirebaseException(fmt::format(
            "Failed to override the split-package configuration: {}.",
            packageConfig->LastDeserializeResult() == std::optional<bool>(false) ? "its last read failed"
                                                                                 : "a table is absent"));
        return;
    }
    std::vector<std::string> added;
    {
        auto guard = CatalogueLock::Write();
        // The added paths are worked out before the swap, which may destroy the object that
        // current points into. With a and b in use and b and c arriving, only c is added; with no
        // configuration in use, every path counts as added.
        const auto* current = _assetPackageConfig && _assetPackageConfig->AssetPackagePaths
                                  ? &*_assetPackageConfig->AssetPackagePaths
                                  : nullptr;
        for (const auto& slot : *packageConfig->AssetPackagePaths)
            if (!current || !current->Contains(slot.key)) added.push_back(slot.key);
        _assetPackageConfig = packageConfig;
    }
    PublishVersionDataNames(*packageConfig);
    packageConfig->Serialize();
    // Comes after the swap, so the new configuration is already in place when the maps load.
    // Without a resource manager this step is skipped.
    if (auto* resources = ResManager::Instance())
        for (const auto& path : added) resources->LoadMapping(path);
}

std::shared_ptr<AssetPackageConfig> AssetBundleVersionControl::GetPackageConfig() const {
    auto guard = CatalogueLock::Read();
    return _assetPackageConfig;
}

// No configuration also gives 0, so a caller cannot tell it from a stored version of 0.
int32_t AssetBundleVersionControl::GetPackageConfigVersion() const {
    auto guard = CatalogueLock::Read();
    return _assetPackageConfig ? _assetPackageConfig->PackageConfigVersion : 0;
}

std::shared_ptr<AssetPackagePath> AssetBundleVersionControl::GetPackagePathItem(std::string_view path) const {
    auto guard = CatalogueLock::Read();
    if (!_assetPackageConfig || !_assetPackageConfig->AssetPackagePaths) return nullptr;
    const auto* found = _assetPackageConfig->AssetPackagePaths->Find(path);
    return found ? *found : nullptr;
}

std::shared_ptr<AssetPackageItem> AssetBundleVersionControl::GetPackageItem(int32_t packageId) const {
    auto guard = CatalogueLock::Read();
    if (!_assetPackageConfig || !_assetPackageConfig->AssetPackageItems) return nullptr;
    const auto* found = _assetPackageConfig->AssetPackageItems->Find(packageId);
    return found ? *found : nullptr;
}

// Works on a snapshot, so the callback may itself call into the registry, even to replace the
// configuration; the walk still covers the entries taken at the start.
void AssetBundleVersionControl::ForeachPackagePathItem(
    const std::function<void(const std::shared_ptr<AssetPackagePath>&)>& callback) const {
    if (!callback) return;
    CallEach(Snapshot(&AssetPackageConfig::AssetPackagePaths), callback);
}

// Table values are not filtered, so a null item reaches the callback as null.
void AssetBundleVersionControl::ForeachPackageItem(
    const std::function<void(const std::shared_ptr<AssetPackageItem>&)>& callback) const {
    if (!callback) return;
    CallEach(Snapshot(&AssetPackageConfig::AssetPackageItems), callback);
}

}  // namespace FrameWork
