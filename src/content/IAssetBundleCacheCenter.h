#pragma once
#include <memory>

#include "content/NativeAssetBundle.h"

namespace FrameWork {

// What a cache may ask of the centre that owns it.
class IAssetBundleCacheCenter {
public:
    virtual ~IAssetBundleCacheCenter() = default;
    // Offers a bundle to the hit order from its start (see IAssetBundleCache).
    virtual bool HitAssetBundle(std::shared_ptr<NativeAssetBundle>& assetBundle) = 0;
};

}  // namespace FrameWork
