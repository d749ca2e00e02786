#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "content/NativeAssetBundle.h"

namespace FrameWork {

// One link of the bundle cache chain: it holds loaded bundles and decides
// when they are unloaded.
class IAssetBundleCache {
public:
    using Bundle = std::shared_ptr<NativeAssetBundle>;

    virtual ~IAssetBundleCache() = default;
    // The held bundle of that name, or null; no count change.
    virtual Bundle GetAssetBundleWithOutReference(std::string_view AssetBundleName) = 0;
    // The held bundle of that name, or null, taking a use as the cache does.
    virtual Bundle GetAssetBundleWithReference(std::string_view AssetBundleName) = 0;
    // Offers a bundle; true when this cache accepts it. When the cache
    // already holds a different object of that name, the offered one is
    // unloaded (keeping its objects) and `assetBundle` becomes the held one,
    // so the caller counts its uses where they will be given back.
    virtual bool HitAssetBundle(Bundle& assetBundle) = 0;
    virtual int CacheGetPriority() const = 0;
    virtual int CacheHitPriorit() const = 0;
    // The after-frame tick.
    virtual void Update(float time) = 0;
    // Hands on bundles that have no uses left.
    virtual void ClearUnUseAssetBundle() = 0;
    virtual const std::vector<Bundle>& LoadedAssetBundles() const = 0;
    virtual void UnLoadAssetBundle(std::string_view AssetBundleName) = 0;
    virtual void UnLoadAllAssetBundle(bool flag) = 0;
};

}  // namespace FrameWork
