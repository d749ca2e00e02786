#pragma once
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "content/AbstractAssetBundleResManager.h"
#include "content/AssetBundleFactory.h"
#include "content/IResource.h"
#include "content/OrderedDictionary.h"
#include "content/QuikAssetFileMap.h"

namespace FrameWork {

// The resource back end: the asset file map resolves a path to its bundle
// and its name inside the bundle, the factory loads and counts the bundle
// and its dependencies, and the asset is loaded from the bundle.
//
// Every counted asset load remembers the bundles it took a use of, by path,
// and each UnLoadAsset of that path gives back the oldest such set: the map
// and the version data may change between a load and its release (a map
// reload, a hot update), and giving back what the current data names would
// unload a bundle still in use and leak another. Main thread only.
class AssetBundleResManager : public AbstractAssetBundleResManager,
                              public IResource,
                              public std::enable_shared_from_this<AssetBundleResManager> {
public:
    explicit AssetBundleResManager(host::Component* owner);

    // Loads every package's map and builds the factory over the main
    // package's records. Never raises: what fails is logged, and the factory
    // and its loader are always built (over no records when the main version
    // data is missing).
    void init() override;
    using IResource::Load;
    using IResource::LoadAsy;
    std::shared_ptr<host::Asset> Load(const std::string& path, host::AssetKind type) override;
    void LoadAsy(const std::string& path, host::AssetKind type, AssetCallback callback) override;
    std::shared_ptr<INativeAssetBundle> GetAssetBundle(const std::string& path) override;
    void UnLoadAssetBundleTrue(const std::string& filename) override;
    std::shared_ptr<AssetInfo> GetAssetInfo(const std::string& AssetPath) override;
    void UnLoadAllAssetBundle(bool flag) override;
    void UnLoadAsset(const std::string& path) override;
    void Update(float time) override;
    void BeginChangeScene(IScene* info) override;
    void EndChangeScene(IScene* info) override;
    std::vector<std::string> LoadAssetBundles() override;
    void LoadPackageMapping(const std::string& packagePath) override;
    void Reset() override;
    bool CheckAssetExist(const std::string& assetName) override;
    BundleNames GetDependAssetBundles(const std::string& assetPath) override;
    BundleNames GetDependAssetBundleWithBundleName(const std::string& assetBundleName) override;
    bool RegisterAssetBundleLoaded(const std::string& assetBundlePath,
                                   std::shared_ptr<host::AssetBundle> handle) override;

    QuikAssetFileMap& FileMap() { return *fileMap; }
    AssetBundleFactory* Factory() const { return factory.get(); }
    // Loads of `path` not yet given back.
    size_t HeldLoads(const std::string& path) const;

private:
    using UseQueue = std::deque<std::shared_ptr<AssetBundleUseSet>>;

    void LoadAllMappings();
    AssetBundleFactory& Bundles() const;
    std::shared_ptr<AssetBundleUseSet> Remember(const std::string& path);
    // Forgets the loads that have ended; one still in flight keeps its
    // place, since it takes its uses after this.
    void ForgetLoads();
    bool BundleUsable(const std::string& bundleName) const;
    static std::shared_ptr<AssetBundleFactory::BundleInfoTable> MainRecords();

    std::shared_ptr<QuikAssetFileMap> fileMap;
    std::unique_ptr<AssetBundleFactory> factory;
    std::unordered_map<std::string, UseQueue, TransparentStringHash, std::equal_to<>> m_heldLoads;
};

}  // namespace FrameWork
