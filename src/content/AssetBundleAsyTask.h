#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/AssetBundleUseSet.h"
#include "content/NativeAssetBundle.h"
#include "framework/IPoolObjedct.h"

namespace FrameWork {

// One asynchronous request for a set of bundles: it finishes when every
// name it waits for has finished loading, successfully or not. Pooled.
class AssetBundleAsyTask : public IPoolObjedct {
public:
    using AssetBundleLoadFinish = std::function<void()>;

    // A name added twice is waited for twice.
    void AddLoadAssetBundle(const std::string& addAssetbundle) { mAssetBundles.push_back(addAssetbundle); }
    void Clear() {
        mAssetBundles.clear();
        mLoadedAssetBundles.clear();
    }
    void ReturnPool() override { available = true; }
    // Counts a use of a loaded bundle (none for a failed load); the last
    // awaited name runs the finish callback, which is dropped once it ran so
    // a pooled task does not keep its caller's callback alive.
    void OnAssetBundleLoaded(const std::string& bundlename, const std::shared_ptr<NativeAssetBundle>& bundle);

    std::vector<std::string> mAssetBundles;
    std::vector<std::string> mLoadedAssetBundles;
    AssetBundleLoadFinish finishDelegate;
    // Where the uses this task counts are remembered; none when nobody will
    // give them back by load.
    std::shared_ptr<AssetBundleUseSet> uses;
};

}  // namespace FrameWork
