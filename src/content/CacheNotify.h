#pragma once
#include <memory>
#include <vector>

#include "content/IAssetBundleCacheCenter.h"
#include "content/IReferenceCache.h"

namespace FrameWork {

class IScene;

// The caches' way back to their centre, and the list of reference caches
// that hear of scene changes.
class CacheNotify {
public:
    explicit CacheNotify(IAssetBundleCacheCenter* center) : holder(center) {}

    void RegisterReferenceCache(IReferenceCache* observer) { referenceCaches.push_back(observer); }
    bool PushFromBegin(std::shared_ptr<NativeAssetBundle>& bundle);
    void ReSetReference(IScene* info);
    void ClearUnUseAssetBunlde(IScene* info);

private:
    std::vector<IReferenceCache*> referenceCaches;
    IAssetBundleCacheCenter* holder;
};

}  // namespace FrameWork
