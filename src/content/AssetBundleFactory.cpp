/*
 * Loads bundles from the cache chain when they are held there and from their files otherwise. The
 * synchronous path loads the listed dependencies and then the bundle itself. The asynchronous path
 * counts what is held at once and leaves the rest to a pooled task, so Init must have made the
 * loader first. Both count one use per bundle obtained and note it in the use set, if one is
 * given; UnLoadAsset gives uses back and then sweeps the chain.
 */
#include "content/AssetBundleFactory.h"

#include <stdexcept>

#include "content/AssetBundleRouting.h"
#include "content/AssetBundleVersionControl.h"
#include "content/CatalogueLock.h"
#include "framework/LMDebuger.h"
#include "platform/host/AssetBundle.h"

namespace FrameWork {

void AssetBundleFactory::Init(const std::shared_ptr<BundleInfoTable>& bundlinfos) {
    CacheCenter.Init(bundlinfos);
    // The loader is given the address of the CacheCenter member, so the factory must not be moved
    // after this.
    mAssetBundleLoader = std::make_unique<AssetBundleAsyLoader>(&CacheCenter);
}

std::optional<std::vector<std::string>> AssetBundleFactory::GetDependAssetBundles(
    std::string_view AssetBundleName) const {
    auto record = AssetBundleVersionControl::Instance().GetAssetBundleInfo(AssetBundleName);
    if (!record) return std::nullopt;
    // The read lock covers the copying of the list, so callers can walk their copy without it. An
    // empty list means a known bundle without dependencies, unlike nullopt.
    auto guard = CatalogueLock::Read();
    return record->DependsAssetBundles;
}

std::shared_ptr<INativeAssetBundle> AssetBundleFactory::LoadAssetBundle(const AssetInfo& assetinfo,
                                                                        AssetBundleUseSet* uses) {
    return LoadAssetBundle(assetinfo.assetBundleFileName, uses);
}

std::shared_ptr<INativeAssetBundle> AssetBundleFactory::LoadAssetBundle(const std::string& AssetBundleName,
                                                                        AssetBundleUseSet* uses) {
    // A missing dependency does not stop the bundle that needs it.
    if (auto depends = GetDependAssetBundles(AssetBundleName))
        for (const auto& depend : *depends) InternalLoadAssetBundle(depend, uses);
    // Only one level is followed: a dependency's own dependencies load only if this record lists
    // them too. With the list A, B, a full success counts three uses: A, B and the bundle.
    return InternalLoadAssetBundle(AssetBundleName, uses);
}

std::shared_ptr<NativeAssetBundle> AssetBundleFactory::InternalLoadAssetBundle(
    const std::string& AssetBundleName, AssetBundleUseSet* uses) {
    // This lookup already counts the use, so only the freshly loaded bundle below needs
    // IncreaseRefrence.
    if (auto held = CacheCenter.GetAssetBundleWithReference(AssetBundleName)) {
        if (uses) uses->Took(held);
        return held;
    }
    try {
        auto handle =
            host::AssetBundle::LoadFromFile(AssetBundleRouting::Instance().RoutingPath(AssetBundleName));
        if (!handle) return nullptr;
        auto bundle = std::make_shared<NativeAssetBundle>(std::move(handle), AssetBundleName);
        CacheCenter.HitAssetBundle(bundle);
        bundle->IncreaseRefrence();
        if (uses) uses->Took(bundle);
        return bundle;
    } catch (const std::exception& e) {
        // A failure becomes null here, so one bad dependency does not end the caller's loop.
        LMDebuger::LogError("Failed to load bundle '" + AssetBundleName + "': " + e.what() + ".",
                            LoggeTag::FRAMEWORK);
        return nullptr;
    }
}

void AssetBundleFactory::LoadAssetBundleAsy(const AssetInfo& assetinfo, Action OnFinish,
                                            std::shared_ptr<AssetBundleUseSet> uses) {
    if (!mAssetBundleLoader)
        throw std::logic_error("Failed to load bundle '" + assetinfo.assetBundleFileName +
                               "': the bundle loader is not initialised.");
    auto depends = GetDependAssetBundles(assetinfo.assetBundleFileName);
    auto task = mAssetBundleLoader->GetTask();
    // ReturnPool only marks a task as free, so the names of its last run are dropped here.
    task->Clear();
    task->uses = uses;
    // If A is held and B is not, A's use is counted now and B's when the task hears that it
    // loaded.
    auto want = [&](const std::string& name) {
        if (auto held = CacheCenter.GetAssetBundleWithReference(name)) {
            if (uses) uses->Took(held);
        } else {
            task->AddLoadAssetBundle(name);
        }
    };
    if (depends)
        for (const auto& depend : *depends) want(depend);
    want(assetinfo.assetBundleFileName);

    if (task->mAssetBundles.empty()) {
        task->uses.reset();
        // The task is released before the callback, which may itself start another load.
        task->ReturnPool();
        if (OnFinish) OnFinish();
        return;
    }
    // A shared pointer in the task's own callback would make the task keep itself alive.
    AssetBundleAsyTask* raw = task.get();
    task->finishDelegate = [raw, OnFinish = std::move(OnFinish)] {
        // The task goes back to its pool even when the caller's step raises.
        struct Back {
            AssetBundleAsyTask* task;
            ~Back() {
                task->uses.reset();
                task->ReturnPool();
            }
        } back{raw};
        if (OnFinish) OnFinish();
    };
    // The callback has to be set by now, because a request can finish inside AddTask.
    mAssetBundleLoader->AddTask(task);
}

std::shared_ptr<INativeAssetBundle> AssetBundleFactory::GetAssetBundleNoCountRefrence(
    std::string_view AssetBundleName) const {
    return CacheCenter.GetAssetBundleWithOutReference(AssetBundleName);
}

void AssetBundleFactory::UnLoadAsset(const AssetInfo* info) {
    if (!info) return;
    if (auto bundle = CacheCenter.GetAssetBundleWithOutReference(info->assetBundleFileName))
        bundle->ReduceRefrence();
    if (auto depends = GetDependAssetBundles(info->assetBundleFileName))
        for (const auto& depend : *depends)
            if (auto held = CacheCenter.GetAssetBundleWithOutReference(depend)) held->ReduceRefrence();
    // The sweep waits until the bundle and its dependencies have all given back their use, so one
    // pass sees the final counts.
    CacheCenter.ClearUnUseAssetBundle();
}

bool AssetBundleFactory::RegisterAssetBundleLoaded(const std::string& AssetBundleName,
                                                   std::shared_ptr<host::AssetBundle> handle) {
    if (!handle || CacheCenter.GetAssetBundleWithOutReference(AssetBundleName)) return false;
    // An adopted bundle enters the chain with no use counted here and no dependencies loaded.
    auto bundle = std::make_shared<NativeAssetBundle>(std::move(handle), AssetBundleName);
    CacheCenter.HitAssetBundle(bundle);
    return true;
}

}  // namespace FrameWork
