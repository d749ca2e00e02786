#pragma once
#include "content/BaseAssetBundleCache.h"
#include "content/IReferenceCache.h"

namespace FrameWork {

// Every loaded bundle that is not resident, kept while it has uses. A
// release anywhere hands the bundles whose count is exactly 0 to the
// waiting list, last held first.
class ReferencesCache : public BaseAssetBundleCache, public IReferenceCache {
public:
    explicit ReferencesCache(CacheNotify* notify);

    bool HitAssetBundle(Bundle& assetBundle) override;
    int CacheGetPriority() const override { return 1; }
    int CacheHitPriorit() const override { return 1; }
    Bundle GetAssetBundleWithReference(std::string_view AssetBundleName) override;
    void ClearUnUseAssetBundle() override;
    void ReSetReference() override {}
    void ClearFlagDispose() override {}
};

}  // namespace FrameWork
