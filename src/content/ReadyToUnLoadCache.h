#pragma once
#include "content/BaseAssetBundleCache.h"

namespace FrameWork {

// Bundles whose uses ended, waiting for the after-frame tick, which unloads
// them with every object loaded from them. A load that needs one before then
// takes it back (same handle, objects alive). May hold one name twice.
class ReadyToUnLoadCache : public BaseAssetBundleCache {
public:
    using BaseAssetBundleCache::BaseAssetBundleCache;

    bool HitAssetBundle(Bundle& /*assetBundle*/) override { return false; }
    int CacheGetPriority() const override { return 10; }
    int CacheHitPriorit() const override { return 10; }
    Bundle GetAssetBundleFromPool(std::string_view AssetBundleName) override;
    Bundle GetAssetBundleWithReference(std::string_view AssetBundleName) override;
    void PushPreCache(const Bundle& assetBundle) override { Append(assetBundle, false); }
    void Update(float time) override;
};

}  // namespace FrameWork
