#pragma once
#include <memory>
#include <vector>

#include "content/NativeAssetBundle.h"

namespace FrameWork {

class AssetBundleCacheCenter;

// The bundles one counted asset load actually took a use of. Giving the
// load back returns exactly these, whatever the asset map or the version
// data say by then; a use that arrives after the give-back (an asynchronous
// load still in flight) is returned as soon as it is taken.
class AssetBundleUseSet {
public:
    explicit AssetBundleUseSet(AssetBundleCacheCenter* center) : m_center(center) {}

    // Remembers a use already counted on `bundle`.
    void Took(const std::shared_ptr<NativeAssetBundle>& bundle);
    // Gives back every use taken, then lets the centre hand on bundles left
    // without uses.
    void GiveBack();

    const std::vector<std::shared_ptr<NativeAssetBundle>>& Bundles() const { return m_bundles; }
    bool GivenBack() const { return m_givenBack; }
    // Set while an asynchronous load may still take uses for this set.
    bool InFlight = false;

private:
    AssetBundleCacheCenter* m_center;
    std::vector<std::shared_ptr<NativeAssetBundle>> m_bundles;
    bool m_givenBack = false;
};

}  // namespace FrameWork
