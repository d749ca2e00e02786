#pragma once
#include <memory>
#include <string>
#include <unordered_map>

#include "content/AssetBundleAsyTask.h"
#include "content/AssetBundleRequestTask.h"
#include "content/OrderedDictionary.h"
#include "framework/NativePool.h"

namespace FrameWork {

class AssetBundleCacheCenter;

// Starts the file loads of asynchronous tasks; a bundle that is already
// loading gets the task as one more listener instead of a second file load.
class AssetBundleAsyLoader {
public:
    explicit AssetBundleAsyLoader(AssetBundleCacheCenter* center) : mCacheCenter(center) {}

    std::shared_ptr<AssetBundleAsyTask> GetTask() { return mTaskPool.GetObject(); }
    void AddTask(const std::shared_ptr<AssetBundleAsyTask>& task);
    void RequestInfoTaskFinish(AssetBundleRequestTask& info);

    const NativePool<AssetBundleAsyTask>& TaskPool() const { return mTaskPool; }
    const NativePool<AssetBundleRequestTask>& RequestPool() const { return mRequestPool; }
    // Bundles whose file load is in flight.
    size_t LoadingCount() const { return mLoadAssetBundle.size(); }

private:
    NativePool<AssetBundleAsyTask> mTaskPool;
    NativePool<AssetBundleRequestTask> mRequestPool;
    std::unordered_map<std::string, std::shared_ptr<AssetBundleRequestTask>, TransparentStringHash,
                       std::equal_to<>>
        mLoadAssetBundle;
    AssetBundleCacheCenter* mCacheCenter;
};

}  // namespace FrameWork
