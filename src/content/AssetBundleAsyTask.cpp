/*
 * Counts down an asynchronous task's bundles and runs its finish callback at the last one.
 */
#include "content/AssetBundleAsyTask.h"

namespace FrameWork {

void AssetBundleAsyTask::OnAssetBundleLoaded(const std::string& bundlename,
                                             const std::shared_ptr<NativeAssetBundle>& bundle) {
    if (bundle) {
        bundle->IncreaseRefrence();
        if (uses) uses->Took(bundle);
    }
    mLoadedAssetBundles.push_back(bundlename);
    if (mLoadedAssetBundles.size() != mAssetBundles.size() || !finishDelegate) return;
    // Moved out first, since the callback may return this task to its pool for reuse.
    AssetBundleLoadFinish finish = std::move(finishDelegate);
    finishDelegate = nullptr;
    finish();
}

}  // namespace FrameWork
