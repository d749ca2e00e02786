// The diffs of local against remote version data, and the version data of
// the unchanged records.
#include <stdexcept>
#include <unordered_map>

#include "content/CatalogueLock.h"
#include "update/AssetBundleVersionControlHelper.h"
#include "update/VersionFiles.h"

namespace FrameWork {

namespace {

using BundleList = VersionDiffFile::BundleList;
using Record = std::shared_ptr<AssetBundleInfo>;
using VersionInfo = AssetBundleVersionControlHelper::VersionInfo;

std::shared_ptr<VersionDiffFile> ListOf(BundleList list) {
    return std::make_shared<VersionDiffFile>(std::make_shared<BundleList>(std::move(list)));
}

bool SameContent(const AssetBundleInfo& local, const AssetBundleInfo& remote) {
    return local.md5key == remote.md5key && local.size == remote.size;
}

// With a side missing the other side's records, all of them; null when both
// are there.
std::shared_ptr<VersionDiffFile> OneSided(const VersionInfo& oldVersion, const VersionInfo& newVersion) {
    if (!oldVersion && !newVersion) throw std::invalid_argument("oldVersion or newVersion is nil");
    if (!oldVersion) return ListOf(newVersion->InfoList());
    if (!newVersion) return ListOf(oldVersion->InfoList());
    return nullptr;
}

// The remote records and, at the same places, the local records of their
// names (null where there is none).
struct Pairs {
    BundleList remote;
    BundleList local;
    // Where both sides share one record (version data built from the local
    // records), the local state as it was before the remote side was routed:
    // the file check must see a packaged record as packaged.
    std::unordered_map<size_t, AssetBundleInfo> shared;

    const AssetBundleInfo& Local(size_t i) const {
        auto it = shared.find(i);
        return it == shared.end() ? *local[i] : it->second;
    }
};

void Pair(const AssetBundleVersionInfo& oldVersion, Pairs& pairs, bool route) {
    const auto& locals = *oldVersion.Infos();
    pairs.local.resize(pairs.remote.size());
    for (size_t i = 0; i < pairs.remote.size(); ++i) {
        const Record& remote = pairs.remote[i];
        if (!remote)
            throw std::logic_error("Failed to diff the version data: the remote data holds a null record.");
        if (const Record* local = locals.Find(remote->assetBundleName)) {
            pairs.local[i] = *local;
            if (route && *local == remote) pairs.shared.emplace(i, *remote);
        }
        if (route) remote->Rounting = RountingType::Update;
    }
}

// Routing every remote record Update happens in the same pass, under the
// write lock: the remote data may already be registered and read by workers.
Pairs PairAndRoute(const AssetBundleVersionInfo& oldVersion, const AssetBundleVersionInfo& newVersion) {
    Pairs pairs{newVersion.InfoList(), {}, {}};
    auto guard = CatalogueLock::Write();
    Pair(oldVersion, pairs, true);
    return pairs;
}

Pairs PairOnly(const AssetBundleVersionInfo& oldVersion, const AssetBundleVersionInfo& newVersion) {
    Pairs pairs{newVersion.InfoList(), {}, {}};
    auto guard = CatalogueLock::Read();
    Pair(oldVersion, pairs, false);
    return pairs;
}

// The local file is good: an intact copy left in the temporary folder by an
// interrupted update, or the record's own file (always for a packaged one).
bool LocalFileGood(const AssetBundleInfo& local, const std::string& tempVersion) {
    if (!tempVersion.empty() && VersionFiles::TempCopyIntact(local, tempVersion)) return true;
    return local.IsExist();
}

}  // namespace

AssetBundleVersionControlHelper::RoutingTable AssetBundleVersionControlHelper::RoutingByName(
    const AssetBundleVersionInfo& versionInfo) {
    RoutingTable routing;
    auto guard = CatalogueLock::Read();
    routing.reserve(versionInfo.Infos()->Count());
    for (const auto& slot : *versionInfo.Infos())
        routing.emplace(slot.key, VersionFiles::Record(slot.value).Rounting);
    return routing;
}

AssetBundleVersionControlHelper::DiffFile AssetBundleVersionControlHelper::Diff(
    const VersionInfo& oldVersion, const VersionInfo& newVersion, const std::string& tempVersion) {
    if (auto oneSided = OneSided(oldVersion, newVersion)) return oneSided;
    Pairs pairs = PairAndRoute(*oldVersion, *newVersion);
    BundleList listed;
    // The file checks run outside the lock; only the main thread changes
    // records, so reading them here needs none.
    for (size_t i = 0; i < pairs.remote.size(); ++i) {
        const Record& remote = pairs.remote[i];
        // A changed record is listed whatever its file, so its file is not
        // looked at.
        if (pairs.local[i]) {
            const AssetBundleInfo& local = pairs.Local(i);
            if (SameContent(local, *remote) && LocalFileGood(local, tempVersion)) continue;
        }
        listed.push_back(remote);
    }
    return ListOf(std::move(listed));
}

AssetBundleVersionControlHelper::DiffFile AssetBundleVersionControlHelper::DiffWithoutCheck(
    const VersionInfo& oldVersion, const VersionInfo& newVersion) {
    if (auto oneSided = OneSided(oldVersion, newVersion)) return oneSided;
    Pairs pairs = PairOnly(*oldVersion, *newVersion);
    BundleList listed;
    for (size_t i = 0; i < pairs.remote.size(); ++i)
        if (!pairs.local[i] || !SameContent(*pairs.local[i], *pairs.remote[i]))
            listed.push_back(pairs.remote[i]);
    return ListOf(std::move(listed));
}

AssetBundleVersionControlHelper::VersionInfo AssetBundleVersionControlHelper::GenHotUpdateMainVersion(
    const VersionInfo& local, const VersionInfo& remoteVersion) {
    if (!local || !remoteVersion) throw std::invalid_argument("local or remoteVersion is nil");
    auto result = std::make_shared<AssetBundleVersionInfo>();
    result->m_PackVersion = local->m_PackVersion;
    result->m_PathVersion = remoteVersion->m_PathVersion;
    result->PackageVersion = remoteVersion->PackageVersion;
    result->PackagePathName = local->PackagePathName;

    // Taken first: where the remote data shares records with the local
    // data, the diff routes them Update, and the kept ones go back.
    RoutingTable before = RoutingByName(*local);
    auto changed = Diff(local, remoteVersion, {});
    BundleList remote = remoteVersion->InfoList();
    // The result is new and unshared, but the local records it takes are the
    // registry's: they go in as they are, without the routing change that
    // adding through the version data would make (and undo).
    auto guard = CatalogueLock::Write();
    auto& records = *result->Infos();
    const auto& locals = *local->Infos();
    for (const Record& record : remote) {
        if (changed->QueryByName(record->assetBundleName) == record) continue;
        const Record* kept = locals.Find(record->assetBundleName);
        const Record& added = kept ? *kept : record;
        added->Rounting = kept ? before.at(record->assetBundleName) : RountingType::Update;
        records.Remove(added->assetBundleName);
        records.Add(added->assetBundleName, added);
    }
    result->filecount = static_cast<int32_t>(records.Count());
    return result;
}

}  // namespace FrameWork
