/*
 * Works out which bundles must be downloaded and later installs the downloaded files. Each
 * constructor ends in Store with a list that is never null, built from asset paths, package
 * validation or a diff. Installing has two phases: PlanPackage checks a package's files and
 * collects a Commit without touching anything installed, then CommitPackages carries out the
 * collected commits. The public RefreshUpdateAssets calls turn exceptions into a logged false,
 * while the list builders let theirs reach the caller.
 */
#include "update/AssetsVersionData.h"

#include <filesystem>
#include <stdexcept>
#include <unordered_set>

#include <fmt/format.h>

#include "content/AssetBundleVersionControl.h"
#include "content/ContentNames.h"
#include "content/PendingVersionData.h"
#include "content/ResManager.h"
#include "framework/ExceptionText.h"
#include "framework/FileHelper.h"
#include "framework/LMDebuger.h"
#include "framework/PathTool.h"
#include "framework/Util.h"
#include "platform/lua/Ref.h"
#include "update/AssetBundleVersionControlHelper.h"
#include "update/VersionFiles.h"
#include "update/VersionLuaArray.h"

namespace FrameWork {

namespace {

using Helper = AssetBundleVersionControlHelper;

// Call it only inside a catch block: elsewhere std::current_exception is null and there is no text
// to take.
std::string CurrentMessage() {
    return ExceptionText(std::current_exception());
}

}  // namespace

AssetsVersionData::AssetsVersionData(const luab::Ref& table, bool isVersionInfo,
                                     const std::string& tempPath) {
    // The two builders answer null after logging a bad argument; Require turns that null into a
    // throw, so no object exists without a list.
    if (isVersionInfo)
        Store(Require(GetAssetBundleListByListVersionData(table, tempPath), "package paths"));
    else
        Store(Require(GetAssetBundleListByTable(table), "asset paths"));
}

AssetsVersionData::AssetsVersionData(const std::shared_ptr<AssetBundleVersionInfo>& remoteVersionData) {
    if (!remoteVersionData)
        throw std::invalid_argument(
            "Failed to build the download list of the remote version data: it is nil.");
    // Null for a package that is not registered; the diff then lists the remote records as a first
    // download.
    auto local =
        AssetBundleVersionControl::Instance().GetAssetBundleVersionInfo(remoteVersionData->PackagePathName);
    Store(Helper::Diff(local, remoteVersionData, {})->Files());
}

AssetsVersionData::AssetsVersionData(const std::vector<std::string>& assetList) {
    Store(GetAssetBundleList(assetList));
}

void AssetsVersionData::Store(std::shared_ptr<BundleList> list) {
    m_versionDiffFile = std::make_shared<FrameWork::VersionDiffFile>(std::move(list));
    // Starts empty and is not filled from the list, so a refresh with a nil table has nothing to
    // install until the scripts put records in.
    m_versionInfo = std::make_shared<AssetBundleVersionInfo>();
}

std::shared_ptr<AssetsVersionData::BundleList> AssetsVersionData::Require(std::shared_ptr<BundleList> list,
                                                                          const char* what) {
    if (!list)
        throw std::invalid_argument(
            fmt::format("Failed to build the download list of the {}: the argument is not usable.", what));
    return list;
}

std::shared_ptr<AssetsVersionData::BundleList> AssetsVersionData::GetAssetBundleListByTable(
    const luab::Ref& table) const {
    auto items = VersionLuaArray::Read(table);
    std::vector<std::string> paths;
    if (items) {
        paths.reserve(items->size());
        for (const auto& item : *items) {
            if (!item) {
                // One unusable element rejects the whole array: with three items and a bad second
                // one, the first path is already collected but the answer is still null. The break
                // has to follow at once, because the reset destroys the vector being walked.
                items.reset();
                break;
            }
            paths.push_back(*item);
        }
    }
    if (!items) {
        LMDebuger::LogError("GetAssetBundleListByTable 参数错误", LoggeTag::FRAMEWORK);
        return nullptr;
    }
    return GetAssetBundleList(paths);
}

std::shared_ptr<AssetsVersionData::BundleList> AssetsVersionData::GetAssetBundleListByListVersionData(
    const luab::Ref& table, const std::string& tempPath) const {
    auto items = VersionLuaArray::Read(table);
    if (!items) {
        LMDebuger::LogError("GetAssetBundleListByListVersionData 参数错误", LoggeTag::FRAMEWORK);
        return nullptr;
    }
    auto list = std::make_shared<BundleList>();
    for (const auto& item : *items) {
        // Stricter than the asset path reader, which lets an empty string through.
        if (!item || item->empty()) {
            LMDebuger::LogError("GetAssetBundleListByListVersionData luaDictEntry类型错误",
                                LoggeTag::FRAMEWORK);
            return nullptr;
        }
        auto invalid = Helper::ValidateVersionDataFile(*item, tempPath);
        if (!invalid)
            throw std::runtime_error(
                fmt::format("Failed to validate the package '{}': it has no version data.", *item));
        const auto& files = invalid->Files();
        list->insert(list->end(), files->begin(), files->end());
    }
    return list;
}

std::shared_ptr<AssetsVersionData::BundleList> AssetsVersionData::GetAssetBundleList(
    const std::vector<std::string>& assetList) const {
    auto* res = ResManager::Instance();
    auto& registry = AssetBundleVersionControl::Instance();
    auto list = std::make_shared<BundleList>();
    std::unordered_set<std::string> listed;
    // Adds one bundle to the list unless it is intact or already there. An unknown bundle throws
    // before either test, so a list is never returned with a needed bundle silently left out. Only
    // listed names are remembered, so an intact bundle is checked again each time an asset
    // mentions it.
    auto need = [&](const std::string& bundle) {
        auto record = registry.GetAssetBundleInfo(bundle);
        if (!record) {
            Util::LogFirebaseException("version data内不存在这个bundle信息：" + bundle);
            throw std::runtime_error("get bundle info failed: " + bundle);
        }
        if (VersionFiles::Intact(*record, nullptr)) return;
        if (listed.insert(bundle).second) list->push_back(std::move(record));
    };
    for (const auto& asset : assetList) {
        // An asset found here is skipped together with its dependencies, which are not checked for
        // it.
        if (res && res->CheckAssetExist(asset)) continue;
        // Without a ResManager this stays empty and the throw below follows, so past that test
        // `res` is known to be non-null. An empty asset list never gets here and gives an empty
        // result.
        auto depends = res ? res->GetDependAssetBundles(asset) : std::nullopt;
        if (!depends) {
            Util::LogFirebaseException("无法获取到依赖信息：" + asset);
            throw std::runtime_error("get assetBundle dependencies failed.");
        }
        auto info = res->GetAssetInfo(asset);
        if (!info) {
            Util::LogFirebaseException("file map内不存在这个资源信息：" + asset);
            throw std::runtime_error("get asset info failed.");
        }
        // The asset's own bundle goes before its dependencies. Two missing assets in bundle x that
        // both depend on y give the list x, y.
        need(info->assetBundleFileName);
        for (const auto& bundle : *depends) need(bundle);
    }
    return list;
}

uint32_t AssetsVersionData::TotalSize() const {
    return m_versionDiffFile ? m_versionDiffFile->FileByteSize() : 0;
}

bool AssetsVersionData::RefreshUpdateAssets(const std::string& savePath, const luab::Ref& packagePathTable) {
    try {
        bool result = true;
        if (!packagePathTable.IsPresent()) {
            // This overload catches its own exceptions, so the nil table case always comes back
            // with a plain result.
            result = RefreshUpdateAssets(m_versionInfo, savePath);
        } else {
            auto items = VersionLuaArray::Read(packagePathTable);
            if (!items) throw std::invalid_argument("the package path table is not a Lua array");
            auto& registry = AssetBundleVersionControl::Instance();
            // Filled by planning alone. If the second of three packages fails, the first one's
            // finished plan is dropped here and nothing of it is installed.
            std::vector<Commit> commits;
            for (const auto& item : *items) {
                auto versionInfo = registry.GetAssetBundleVersionInfo(item.value_or(std::string()));
                if (!versionInfo) {
                    LMDebuger::LogError(
                        fmt::format("update bundle assets failed, version data is null: {0}-{1}", savePath,
                                    VersionLuaArray::Describe(*items)),
                        LoggeTag::FRAMEWORK);
                    result = false;
                    break;
                }
                // Every package is checked before anything installed changes.
                if (!PlanPackage(versionInfo, savePath, commits)) {
                    result = false;
                    break;
                }
            }
            if (result) CommitPackages(commits);
        }
        // A failed update is downloaded again. The path comes from the
        // scripts and goes into a recursive delete: only a folder of the
        // device's own data goes.
        std::error_code ec;
        // Must come after the commit, which moves files out of this folder. An exception while
        // planning or committing listed packages skips the deletion, so files that a written
        // journal still names stay in place.
        if (VersionFiles::DisposableFolder(savePath))
            FileHelper::DeleteDirectory(savePath, true);
        else if (std::filesystem::exists(savePath, ec))
            LMDebuger::LogError(
                fmt::format("Failed to delete the save folder '{}': it is not a folder below the "
                            "persistent data folder apart from the download folder.",
                            savePath),
                LoggeTag::FRAMEWORK);
        return result;
    } catch (...) {
        LMDebuger::LogError("RefreshUpdateAssets ======> error : " + CurrentMessage(), LoggeTag::FRAMEWORK);
        return false;
    }
}

bool AssetsVersionData::RefreshUpdateAssets(const std::shared_ptr<AssetBundleVersionInfo>& versionInfo,
                                            const std::string& savePath) {
    if (!versionInfo) return false;
    try {
        std::vector<Commit> commits;
        if (!PlanPackage(versionInfo, savePath, commits)) return false;
        CommitPackages(commits);
        return true;
    } catch (...) {
        LMDebuger::LogError("update bundle assets failed: " + CurrentMessage(), LoggeTag::FRAMEWORK);
        return false;
    }
}

// Appends to `commits` only at the very end, so a false answer or an exception leaves no
// half-built plan behind. It reads the disk but moves and deletes nothing.
bool AssetsVersionData::PlanPackage(const std::shared_ptr<AssetBundleVersionInfo>& versionInfo,
                                    const std::string& savePath, std::vector<Commit>& commits) {
    auto& registry = AssetBundleVersionControl::Instance();
    Commit commit;
    commit.versionInfo = versionInfo;
    commit.journal.savePath = savePath;
    std::error_code ec;
    // The error_code form answers false instead of throwing when the path cannot be examined.
    const bool saved = std::filesystem::is_directory(savePath, ec);
    std::unordered_set<std::string> moved;
    for (const auto& entry : versionInfo->InfoList()) {
        const AssetBundleInfo& record = VersionFiles::Record(entry);
        // Bundles that already count as present need no downloaded file, so the save folder may
        // lack them.
        if (record.IsExist()) continue;
        if (!saved) {
            // Nothing to move, so nothing to install yet: the pending data
            // waits for its bundles.
            LMDebuger::Log("download bundle assets dir dont exist: " + savePath, LoggeTag::FRAMEWORK);
            // True without adding a commit: the package counts as successful but CommitPackages
            // never sees it. If every record is already present this point is not reached, and
            // pending data can be committed even without a save folder.
            return true;
        }
        std::string source = PathTool::CombineChecked(savePath, record.assetBundleName);
        if (!record.CheckInPath(source)) {
            LMDebuger::LogWarning(
                fmt::format("update bundle assets failed: '{}' is missing or does not match its record.",
                            source),
                LoggeTag::FRAMEWORK);
            return false;
        }
        VersionFiles::DownloadFile(record.assetBundleName);  // refuses a name that would leave the folder
        // Two records of the same name give one move, since the first move would already have
        // taken the source file away.
        if (moved.insert(record.assetBundleName).second)
            commit.journal.moves.push_back(record.assetBundleName);
    }
    // Looks the data up by object address, so an equal copy of a package's pending data would not
    // be recognised as pending.
    commit.package = registry.PendingPackageOf(versionInfo.get());
    if (commit.package) {
        auto pending = registry.GetPending(*commit.package);
        auto item = registry.GetPackagePathItem(*commit.package);
        commit.installedName = pending->installedName;
        // A downloaded package drops the files of bundles the new data no
        // longer lists or lists changed (those not replaced by a move).
        if (item && !item->Builtin && pending->installed) {
            for (const auto& entry : pending->installed->InfoList()) {
                const AssetBundleInfo& old = VersionFiles::Record(entry);
                auto now = versionInfo->GetAssetInfo(old.assetBundleName);
                // Say the old data lists a, b and c, and the new data has a unchanged, b with
                // another MD5 and no c. Then a is kept here, b is passed over below if it is being
                // moved, since the move replaces it, and c goes on the delete list.
                if (now && now->md5key == old.md5key && now->size == old.size) continue;
                if (moved.count(old.assetBundleName)) continue;
                try {
                    VersionFiles::DownloadFile(old.assetBundleName);
                } catch (const UnsafePathError& error) {
                    // Never a file of ours: nothing to delete, and no reason to stop.
                    LMDebuger::LogError(error.what(), LoggeTag::FRAMEWORK);
                    continue;
                }
                commit.journal.deletes.push_back(old.assetBundleName);
            }
        }
    } else {
        // No pending data to promote: the name only tells the journal apart, and the installed
        // version file is left as it is.
        commit.installedName = versionInfo->NewVersionFileRelativePath();
    }
    commits.push_back(std::move(commit));
    return true;
}

// Takes plans whose files have all been checked. The first loop writes the journals of all
// packages and the second installs them, so with two packages both journals are on disk before the
// first one changes. An exception in the second loop does not undo packages already committed.
void AssetsVersionData::CommitPackages(std::vector<Commit>& commits) {
    auto& registry = AssetBundleVersionControl::Instance();
    // Written before anything installed changes: a start after a cut
    // finishes what the journal lists.
    for (auto& commit : commits) {
        // Pending data needs a journal even with nothing to move, because promoting it replaces
        // the installed version file. A plan with neither pending data nor file work is skipped.
        commit.journaled = commit.package || !commit.journal.moves.empty() || !commit.journal.deletes.empty();
        if (!commit.journaled) continue;
        PendingVersionData::WriteJournal(commit.installedName, commit.journal);
        PendingVersionData::Step("journal");
    }
    for (auto& commit : commits) {
        if (commit.package) {
            // The commit point: from here the device holds the new data.
            if (!PendingVersionData::Promote(commit.installedName)) {
                // The pending copy did not save at the sync: write the data
                // in its place.
                if (!commit.versionInfo->SerializeNew(PendingVersionData::InstalledPath(commit.installedName),
                                                      false))
                    throw std::runtime_error(
                        fmt::format("Failed to install the version data '{}'.", commit.installedName));
                PendingVersionData::Step("promote");
            }
            // Only once the installed version file holds the new data; clearing earlier would drop
            // the pending state while the old data was still installed.
            registry.ClearPending(*commit.package);
        }
        // For a plan without a journal both lists are empty, so there is nothing to apply.
        PendingVersionData::Apply(commit.journal);
        // Last, so that an interruption during the moves or deletions still finds the journal.
        if (commit.journaled) PendingVersionData::RemoveJournal(commit.installedName);
    }
}

}  // namespace FrameWork
