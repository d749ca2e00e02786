#include "content/AssetBundleRequestTask.h"

#include "content/AssetBundleCacheCenter.h"
#include "content/AssetBundleRouting.h"
#include "content/ResCallbackGuard.h"
#include "framework/FileHelper.h"
#include "framework/LMDebuger.h"
#include "platform/host/AssetBundle.h"
#include "platform/host/Host.h"

namespace FrameWork {

namespace {

bool OnAndroid() {
    auto* current = host::Host::CurrentOrNull();
    return current && current->Device().operatingSystem.starts_with("Android");
}

// A location inside the application package cannot be seen by a file check.
bool Loadable(const std::string& path) {
    if (path.empty()) return false;
    if (OnAndroid() && path.starts_with("jar:")) return true;
    return FileHelper::FileExists(path);
}

}  // namespace

void AssetBundleRequestTask::ReturnPool() {
    available = true;
    mAssetBundleName.clear();
    LoadingFlag = false;
    mListeners.clear();
    completed = nullptr;
    mAssetBundle.reset();
}

void AssetBundleRequestTask::BeginOperation() {
    if (LoadingFlag) return;
    LoadingFlag = true;
    std::string path;
    try {
        path = AssetBundleRouting::Instance().RoutingPath(mAssetBundleName);
    } catch (const std::exception& e) {
        // A name that routing refuses (one that would leave the content
        // folders) is a bundle that is not there.
        LMDebuger::LogError("Failed to route bundle '" + mAssetBundleName + "': " + e.what() + ".",
                            LoggeTag::FRAMEWORK);
    }
    if (!Loadable(path)) {
        OnTaskFinish(nullptr);
        return;
    }
    auto operation = host::AssetBundle::LoadFromFileAsync(path);
    std::weak_ptr<AssetBundleRequestTask> self = weak_from_this();
    operation->OnCompleted([self](host::AsyncOperation& done) {
        // A request whose loader has gone has nobody left to tell.
        if (auto request = self.lock()) request->OnAssetBundleLoadComplete(done);
    });
}

void AssetBundleRequestTask::OnAssetBundleLoadComplete(host::AsyncOperation& operation) {
    auto* created = dynamic_cast<host::AssetBundleCreateRequest*>(&operation);
    mAssetBundle = created ? created->assetBundle : nullptr;
    OnTaskFinish(mAssetBundle);
}

void AssetBundleRequestTask::OnTaskFinish(std::shared_ptr<host::AssetBundle> handle) {
    // Taken out first: the listeners may start new loads of this very name,
    // and this request goes back to its pool whatever they do.
    const std::string name = mAssetBundleName;
    const std::vector<std::shared_ptr<AssetBundleAsyTask>> listeners = std::move(mListeners);
    mListeners.clear();
    if (completed) completed(*this);
    std::shared_ptr<NativeAssetBundle> bundle;
    if (handle) {
        bundle = std::make_shared<NativeAssetBundle>(std::move(handle), name);
        if (cacheCenter) cacheCenter->HitAssetBundle(bundle);
    }
    for (const auto& listener : listeners)
        ResCallbackGuard::Run(name, [&] { listener->OnAssetBundleLoaded(name, bundle); });
    ReturnPool();
}

}  // namespace FrameWork
