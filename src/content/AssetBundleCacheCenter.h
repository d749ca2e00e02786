#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "content/BaseAssetBundleCache.h"
#include "content/CacheNotify.h"
#include "content/IAssetBundleCacheCenter.h"

namespace FrameWork {

class IScene;

// Owns the cache chain: Inside, Default, References, ReadyToUnLoad, in both
// the order bundles are looked up in (get order) and the order a newly
// loaded bundle is offered in (hit order). Every held bundle is in exactly
// one cache. Main thread only.
class AssetBundleCacheCenter : public IAssetBundleCacheCenter {
public:
    using Bundle = BaseAssetBundleCache::Bundle;
    using BundleInfoTable = BaseAssetBundleCache::BundleInfoTable;
    using CacheList = std::vector<std::shared_ptr<BaseAssetBundleCache>>;

    // Builds the chain; the member lists come from `BundleInfos` (the main
    // package's records; null counts as none).
    void Init(const std::shared_ptr<BundleInfoTable>& BundleInfos);
    // Membership stays as Init built it.
    void Reset(const std::shared_ptr<BundleInfoTable>& /*BundleInfos*/) {}
    std::shared_ptr<BaseAssetBundleCache> AddCacheItems(std::shared_ptr<BaseAssetBundleCache> cache);

    Bundle GetAssetBundleWithOutReference(std::string_view assetBundleName) const;
    Bundle GetAssetBundleWithReference(std::string_view assetBundleName) const;
    bool HitAssetBundle(Bundle& assetBundle) override;
    void Update(float time);
    void ClearUnUseAssetBundle();
    // Every cache's held list in hit order, waiting bundles included.
    std::vector<Bundle> LoadedAssetBundles() const;
    void UnLoadAssetBundleTrue(std::string_view AssetBundleName);
    void UnLoadAllAssetBundle(bool flag);
    void BeginChangeScene(IScene* info);
    void EndChangeScene(IScene* info);

    const CacheList& GetInternalCaches() const { return m_getCaches; }
    const CacheList& HitInternalCaches() const { return m_hitCaches; }

private:
    CacheList m_getCaches;
    CacheList m_hitCaches;
    std::unique_ptr<CacheNotify> notify;
};

}  // namespace FrameWork
