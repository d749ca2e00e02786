#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/AssetBundleAsyTask.h"
#include "framework/IPoolObjedct.h"

namespace host {
class AssetBundle;
class AsyncOperation;
}  // namespace host

namespace FrameWork {

class AssetBundleCacheCenter;

// The file load of one bundle, shared by every task that waits for it.
// Pooled; back in its pool once every listener was told.
class AssetBundleRequestTask : public IPoolObjedct,
                               public std::enable_shared_from_this<AssetBundleRequestTask> {
public:
    using RequestCompleted = std::function<void(AssetBundleRequestTask&)>;

    void ReturnPool() override;
    // Starts the file load once; a missing file finishes the request at once.
    void BeginOperation();
    void OnAssetBundleLoadComplete(host::AsyncOperation& operation);
    void OnTaskFinish(std::shared_ptr<host::AssetBundle> handle);

    std::string mAssetBundleName;
    std::shared_ptr<host::AssetBundle> mAssetBundle;
    std::vector<std::shared_ptr<AssetBundleAsyTask>> mListeners;
    RequestCompleted completed;
    AssetBundleCacheCenter* cacheCenter = nullptr;
    bool LoadingFlag = false;
};

}  // namespace FrameWork
