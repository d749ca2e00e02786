#include "content/AssetBundleAsyLoader.h"

namespace FrameWork {

void AssetBundleAsyLoader::AddTask(const std::shared_ptr<AssetBundleAsyTask>& task) {
    if (!task) return;
    // A copy: a request that finishes at once can finish the task, whose
    // callback may take this same task object from the pool and refill it.
    const std::vector<std::string> names = task->mAssetBundles;
    for (const auto& name : names) {
        if (auto it = mLoadAssetBundle.find(name); it != mLoadAssetBundle.end()) {
            it->second->mListeners.push_back(task);
            continue;
        }
        auto request = mRequestPool.GetObject();
        request->mListeners = {task};
        request->mAssetBundleName = name;
        request->cacheCenter = mCacheCenter;
        mLoadAssetBundle[name] = request;
        request->completed = [this](AssetBundleRequestTask& finished) { RequestInfoTaskFinish(finished); };
        request->BeginOperation();
    }
}

void AssetBundleAsyLoader::RequestInfoTaskFinish(AssetBundleRequestTask& info) {
    auto it = mLoadAssetBundle.find(info.mAssetBundleName);
    if (it != mLoadAssetBundle.end() && it->second.get() == &info) mLoadAssetBundle.erase(it);
}

}  // namespace FrameWork
