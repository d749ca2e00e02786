#pragma once
#include "content/MemberAssetBundleCache.h"

namespace FrameWork {

// Inside members stay until they are unloaded by name: unloading all leaves them.
class InsideAssetBundleCache : public MemberAssetBundleCache {
public:
    explicit InsideAssetBundleCache(CacheNotify* notify)
        : MemberAssetBundleCache(notify, AssetBundleCacheType::Inside) {}

    int CacheGetPriority() const override { return -1; }
    int CacheHitPriorit() const override { return -1; }
    void UnLoadAllAssetBundle(bool /*flag*/) override {}
};

}  // namespace FrameWork
