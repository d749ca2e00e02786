#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/IResource.h"
#include "content/WaitForLoad.h"
#include "framework/BaseManager.h"
#include "framework/ManagerInstance.h"

namespace FrameWork {

class IScene;

// The one door through which native code and the scripts load assets and
// bundles by path and give them back. Every load of an asset takes one use
// of its bundle and of the bundle's dependencies, and every UnLoadAsset of
// the same path gives one back; bundles left without uses are unloaded
// after the frame's updates. The work is done by the back end that Init
// makes; before that the operations answer nothing (logged), except Reset,
// LoadMapping and the after-frame tick, which then do nothing. Main thread
// only.
class ResManager : public BaseManager, public ManagerInstance<ResManager> {
public:
    using AssetCallback = IResource::AssetCallback;
    using BundleNames = IResource::BundleNames;

    // Makes the back end; one step, then one frame.
    host::Routine Init() override;
    void Reset() override;
    // The after-frame tick: bundles waiting for unload go.
    void OnLateUpdate() override;

    template <class T>
    std::shared_ptr<T> Load(const std::string& path) {
        return std::dynamic_pointer_cast<T>(Load(path, AssetKindOf<T>()));
    }
    virtual std::shared_ptr<host::Asset> Load(const std::string& name, host::AssetKind type);
    template <class T>
    void LoadAsy(const std::string& path, std::function<void(std::shared_ptr<T>)> callback) {
        LoadAsy(path, AssetKindOf<T>(), [callback = std::move(callback)](std::shared_ptr<host::Asset> asset) {
            if (callback) callback(std::dynamic_pointer_cast<T>(std::move(asset)));
        });
    }
    // The callback receives the asset, or null; for a path no map knows it
    // is called before this returns, otherwise always on a later frame.
    virtual void LoadAsy(const std::string& path, host::AssetKind type, AssetCallback callback);
    // A waiter a routine can yield on, filled when the load ends.
    std::shared_ptr<WaitForLoad> LoadAsy(const std::string& path, host::AssetKind type);
    template <class T>
    std::shared_ptr<WaitForLoad> LoadAsy(const std::string& path) {
        return LoadAsy(path, AssetKindOf<T>());
    }
    // Gives back the uses of the oldest load of `path` not yet given back; a
    // path never loaded is ignored.
    void UnLoadAsset(const std::string& path);

    // A bundle by file name with its dependencies, one use each.
    std::shared_ptr<INativeAssetBundle> GetAssetBundle(const std::string& filename);
    // At once, with its objects, whatever its count; dependencies untouched.
    void UnLoadAssetBundle(const std::string& filename);
    // Every held bundle but the resident Inside members.
    void UnLoadAllAssetBundle(bool flag);
    void LoadMapping(const std::string& packagePath);
    std::shared_ptr<AssetInfo> GetAssetInfo(const std::string& AssetPath);
    bool CheckAssetExist(const std::string& assetPath);
    BundleNames GetDependAssetBundles(const std::string& assetPath);
    BundleNames GetDependAssetBundleWithBundleName(const std::string& assetBundleName);
    // Held bundles, waiting ones included, in the chain's hit order.
    std::vector<std::string> LoadAssetBundles();
    bool RegisterAssetBundleLoaded(const std::string& assetBundlePath,
                                   std::shared_ptr<host::AssetBundle> handle);
    void BeginChangeScene(IScene* info);
    void EndChangeScene(IScene* info);

    bool InitFinish = false;
    // The back end; null until Init.
    IResource* ResImp() const { return _resImp.get(); }

private:
    IResource* BackEnd(const char* operation, const std::string& what) const;

    std::shared_ptr<IResource> _resImp;
};

}  // namespace FrameWork
