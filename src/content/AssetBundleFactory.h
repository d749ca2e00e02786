#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/AssetBundleAsyLoader.h"
#include "content/AssetBundleCacheCenter.h"
#include "content/AssetBundleUseSet.h"
#include "content/AssetInfo.h"
#include "content/INativeAssetBundle.h"

namespace host {
class AssetBundle;
class Component;
}  // namespace host

namespace FrameWork {

class IScene;

// Loads bundles with their dependencies, each file once, and counts every
// use on the bundle and on each dependency; the cache chain it owns holds
// them and decides when they are unloaded. Nothing downloads on demand: a
// bundle whose file is missing is a failed load. Main thread only.
//
// The load operations can remember the uses they counted in an
// AssetBundleUseSet, so that the matching release gives back exactly those.
class AssetBundleFactory {
public:
    using BundleInfoTable = AssetBundleCacheCenter::BundleInfoTable;
    using Action = std::function<void()>;

    explicit AssetBundleFactory(host::Component* owner) : mb(owner) {}

    // Builds the chain from the main package's records (null counts as
    // none) and makes the asynchronous loader.
    void Init(const std::shared_ptr<BundleInfoTable>& bundlinfos);
    void Reset(const std::shared_ptr<BundleInfoTable>& bundlinfos) { CacheCenter.Reset(bundlinfos); }
    void BeginChangeScene(IScene* info) { CacheCenter.BeginChangeScene(info); }
    void EndChangeScene(IScene* info) { CacheCenter.EndChangeScene(info); }

    // The dependency list of the first version record of that name; none
    // when no version data lists the bundle.
    std::optional<std::vector<std::string>> GetDependAssetBundles(std::string_view AssetBundleName) const;

    // Synchronous loads with dependencies: one use on the bundle and on each
    // dependency that loads; null when the bundle itself does not load.
    std::shared_ptr<INativeAssetBundle> LoadAssetBundle(const AssetInfo& assetinfo,
                                                        AssetBundleUseSet* uses = nullptr);
    std::shared_ptr<INativeAssetBundle> LoadAssetBundle(const std::string& AssetBundleName,
                                                        AssetBundleUseSet* uses = nullptr);
    // One bundle, no dependencies.
    std::shared_ptr<NativeAssetBundle> InternalLoadAssetBundle(const std::string& AssetBundleName,
                                                               AssetBundleUseSet* uses = nullptr);
    // Asynchronous load with dependencies; `OnFinish` runs once when all have
    // finished, successfully or not (before this returns when all are held).
    void LoadAssetBundleAsy(const AssetInfo& assetinfo, Action OnFinish,
                            std::shared_ptr<AssetBundleUseSet> uses = nullptr);
    std::shared_ptr<INativeAssetBundle> GetAssetBundleNoCountRefrence(std::string_view AssetBundleName) const;

    // One use back on the record's bundle and each held dependency, as the
    // registry and the record say now.
    void UnLoadAsset(const AssetInfo* info);
    // Exactly the uses a load remembered.
    void UnLoadAsset(AssetBundleUseSet& uses) { uses.GiveBack(); }
    // Adopts a bundle loaded elsewhere; false when one of that name is held
    // or there is no handle.
    bool RegisterAssetBundleLoaded(const std::string& AssetBundleName,
                                   std::shared_ptr<host::AssetBundle> handle);

    void UnLoadAssetBundleTrue(std::string_view assetBundleName) {
        CacheCenter.UnLoadAssetBundleTrue(assetBundleName);
    }
    void UnLoadAllAssetBundle(bool flag) { CacheCenter.UnLoadAllAssetBundle(flag); }
    void Update(float time) { CacheCenter.Update(time); }
    std::vector<AssetBundleCacheCenter::Bundle> LoadedAssetBundles() const {
        return CacheCenter.LoadedAssetBundles();
    }

    std::shared_ptr<AssetBundleUseSet> NewUseSet() {
        return std::make_shared<AssetBundleUseSet>(&CacheCenter);
    }
    AssetBundleAsyLoader* Loader() const { return mAssetBundleLoader.get(); }

    AssetBundleCacheCenter CacheCenter;

private:
    host::Component* mb;
    std::unique_ptr<AssetBundleAsyLoader> mAssetBundleLoader;
};

}  // namespace FrameWork
