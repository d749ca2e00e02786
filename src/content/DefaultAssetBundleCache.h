#pragma once
#include "content/MemberAssetBundleCache.h"

namespace FrameWork {

// Resident members stay until they are unloaded by name or all are unloaded.
class DefaultAssetBundleCache : public MemberAssetBundleCache {
public:
    explicit DefaultAssetBundleCache(CacheNotify* notify)
        : MemberAssetBundleCache(notify, AssetBundleCacheType::RESIDENT) {}

    int CacheGetPriority() const override { return 0; }
    int CacheHitPriorit() const override { return 0; }
};

}  // namespace FrameWork
