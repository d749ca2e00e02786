#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "content/AssetBundleVersionInfo.h"
#include "content/IAssetBundleCache.h"
#include "content/OrderedDictionary.h"

namespace FrameWork {

class CacheNotify;

// What the four caches share: the held list in the order bundles arrived,
// the link to the next cache of the hit order and the way back to the
// centre. Caches other than the waiting list hold at most one bundle per
// name, so they also keep a name index and a lookup costs one hash.
class BaseAssetBundleCache : public IAssetBundleCache {
public:
    using BundleInfoTable = AssetBundleVersionInfo::RecordDictionary;

    explicit BaseAssetBundleCache(CacheNotify* notify) : nofityCenter(notify) {}

    Bundle GetAssetBundleWithOutReference(std::string_view AssetBundleName) override {
        return GetAssetBundleFromPool(AssetBundleName);
    }
    Bundle GetAssetBundleWithReference(std::string_view AssetBundleName) override {
        return GetAssetBundleFromPool(AssetBundleName);
    }
    virtual Bundle GetAssetBundleFromPool(std::string_view AssetBundleName);
    // Appends the bundle; when one of its name is held, the offered object
    // is set aside for the held one (see IAssetBundleCache::HitAssetBundle).
    virtual void PushInAssetBundlePool(Bundle& assetBundle);
    void UnLoadAssetBundle(std::string_view AssetBundleName) override;
    // Only the waiting list takes bundles handed on from another cache.
    virtual void PushPreCache(const Bundle& assetBundle);
    virtual void PushAfterCache(const Bundle& assetBundle);
    void Update(float /*time*/) override {}
    void ClearUnUseAssetBundle() override {}
    const std::vector<Bundle>& LoadedAssetBundles() const override { return InternalAssetBundles; }
    void UnLoadAllAssetBundle(bool flag) override;
    virtual void Config(const std::shared_ptr<BundleInfoTable>& /*assetBundleInfos*/) {}

    // The cache after this one in the hit order; null for the last.
    BaseAssetBundleCache* HitNextNode = nullptr;

protected:
    void Append(const Bundle& bundle, bool indexed = true);
    void RemoveAt(size_t index);
    // Keeps the bundles the predicate refuses, in order; answers the others
    // from the last to the first.
    template <class Pred>
    std::vector<Bundle> TakeFromBack(Pred&& take);

    CacheNotify* nofityCenter;
    std::vector<Bundle> InternalAssetBundles;

private:
    void Unindex(const Bundle& bundle);
    std::unordered_map<std::string, Bundle, TransparentStringHash, std::equal_to<>> m_byName;
};

template <class Pred>
std::vector<BaseAssetBundleCache::Bundle> BaseAssetBundleCache::TakeFromBack(Pred&& take) {
    std::vector<Bundle> taken;
    size_t kept = 0;
    for (size_t i = 0; i < InternalAssetBundles.size(); ++i) {
        if (take(*InternalAssetBundles[i])) {
            taken.push_back(std::move(InternalAssetBundles[i]));
            continue;
        }
        if (kept != i) InternalAssetBundles[kept] = std::move(InternalAssetBundles[i]);
        ++kept;
    }
    InternalAssetBundles.resize(kept);
    for (const auto& bundle : taken) Unindex(bundle);
    return {taken.rbegin(), taken.rend()};
}

}  // namespace FrameWork
