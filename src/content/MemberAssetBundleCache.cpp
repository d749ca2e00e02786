/*
 * Decides which bundles stay resident. Config builds the member set from the flagged records and
 * their dependencies; HitAssetBundle then pools a bundle only if its name is in that set, so
 * before Config it turns every bundle away. GetAssetBundleWithReference raises the count of a
 * pooled bundle before handing it out.
 */
#include "content/MemberAssetBundleCache.h"

#include "content/CatalogueLock.h"
#include "content/ResManager.h"
#include "framework/ApplicationQuality.h"

namespace FrameWork {

bool MemberAssetBundleCache::HitAssetBundle(Bundle& assetBundle) {
    if (!assetBundle || !m_members.contains(assetBundle->Name())) return false;
    PushInAssetBundlePool(assetBundle);
    return true;
}

BaseAssetBundleCache::Bundle MemberAssetBundleCache::GetAssetBundleWithReference(
    std::string_view AssetBundleName) {
    Bundle bundle = GetAssetBundleFromPool(AssetBundleName);
    if (bundle) bundle->IncreaseRefrence();
    return bundle;
}

void MemberAssetBundleCache::Config(const std::shared_ptr<BundleInfoTable>& assetBundleInfos) {
    m_ApplicationQulity = ApplicationQualitySource::Current();
    m_DefaultAssetBundleList.clear();
    m_members.clear();
    std::vector<std::string> flagged;
    {
        // The records are shared with the registry that workers read; the
        // dependency lists below go through the registry, which takes the
        // lock itself, so only the walk happens under it.
        auto guard = CatalogueLock::Read();
        if (assetBundleInfos)
            for (const auto& slot : *assetBundleInfos)
                if (slot.value && slot.value->CacheType(m_ApplicationQulity, m_type))
                    flagged.push_back(slot.value->assetBundleName);
    }
    // The set filters repeats while the vector keeps the order of first entry: if A and B are
    // flagged and both depend on C, the list reads A, C, B.
    auto add = [this](const std::string& name) {
        if (m_members.insert(name).second) m_DefaultAssetBundleList.push_back(name);
    };
    ResManager* res = ResManager::Instance();
    for (const auto& name : flagged) {
        add(name);
        // Without a ResManager the flagged bundles still become members, only their dependencies
        // are left out.
        if (!res) continue;
        if (auto depends = res->GetDependAssetBundleWithBundleName(name))
            for (const auto& depend : *depends) add(depend);
    }
}

}  // namespace FrameWork
