/*
 * Hands bundles to the centre, answering false without one, and relays scene changes to the
 * registered caches in the order they registered.
 */
#include "content/CacheNotify.h"

namespace FrameWork {

bool CacheNotify::PushFromBegin(std::shared_ptr<NativeAssetBundle>& bundle) {
    return holder && holder->HitAssetBundle(bundle);
}

void CacheNotify::ReSetReference(IScene* /*info*/) {
    for (auto* cache : referenceCaches) cache->ReSetReference();
}

void CacheNotify::ClearUnUseAssetBunlde(IScene* /*info*/) {
    for (auto* cache : referenceCaches) cache->ClearFlagDispose();
}

}  // namespace FrameWork
