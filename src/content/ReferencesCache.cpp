#include "content/ReferencesCache.h"

#include "content/CacheNotify.h"

namespace FrameWork {

ReferencesCache::ReferencesCache(CacheNotify* notify) : BaseAssetBundleCache(notify) {
    if (notify) notify->RegisterReferenceCache(this);
}

bool ReferencesCache::HitAssetBundle(Bundle& assetBundle) {
    if (!assetBundle) return false;
    PushInAssetBundlePool(assetBundle);
    return true;
}

BaseAssetBundleCache::Bundle ReferencesCache::GetAssetBundleWithReference(std::string_view AssetBundleName) {
    Bundle bundle = GetAssetBundleFromPool(AssetBundleName);
    if (bundle) bundle->IncreaseRefrence();
    return bundle;
}

void ReferencesCache::ClearUnUseAssetBundle() {
    // One pass, whatever the number of bundles handed on; a negative count
    // (given back more often than taken) stays, as a positive one does.
    for (const auto& bundle :
         TakeFromBack([](const NativeAssetBundle& b) { return b.ReferenceCount() == 0; }))
        PushAfterCache(bundle);
}

}  // namespace FrameWork
