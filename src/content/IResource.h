/*
 * Defines what a resource back end must offer: loading assets, bundle access, scene hooks and
 * dependency queries. The typed templates are thin layers over the virtual loads: they derive the
 * asset kind from T, call the untyped overload and cast the result.
 */
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/AssetInfo.h"
#include "content/INativeAssetBundle.h"
#include "platform/host/Asset.h"

namespace host {
class AssetBundle;
}

namespace FrameWork {

class IScene;

// The asset kind a typed load asks for: T's own kind, or any for the base.
template <class T>
constexpr host::AssetKind AssetKindOf() {
    // Chosen at compile time: a type without a StaticKind member asks for any kind.
    if constexpr (requires { T::StaticKind; })
        return T::StaticKind;
    else
        return host::AssetKind::Any;
}

// The resource back end behind the resource manager.
class IResource {
public:
    using AssetCallback = std::function<void(std::shared_ptr<host::Asset>)>;
    using BundleNames = std::optional<std::vector<std::string>>;

    virtual ~IResource() = default;

    virtual void init() = 0;
    template <class T>
    std::shared_ptr<T> Load(const std::string& path) {
        // Null means either that the load gave nothing or that the asset is not a T; the caller
        // cannot tell which. A derived class that overrides Load hides this template unless it
        // adds a using declaration.
        return std::dynamic_pointer_cast<T>(Load(path, AssetKindOf<T>()));
    }
    virtual std::shared_ptr<host::Asset> Load(const std::string& path, host::AssetKind type) = 0;
    template <class T>
    void LoadAsy(const std::string& name, std::function<void(std::shared_ptr<T>)> callback) {
        // The callback is moved into the wrapper, which outlives this call. With an empty callback
        // the load still runs and its result is dropped. An asset of another type arrives as null.
        LoadAsy(name, AssetKindOf<T>(), [callback = std::move(callback)](std::shared_ptr<host::Asset> asset) {
            if (callback) callback(std::dynamic_pointer_cast<T>(std::move(asset)));
        });
    }
    virtual void LoadAsy(const std::string& path, host::AssetKind type, AssetCallback callback) = 0;
    virtual std::shared_ptr<INativeAssetBundle> GetAssetBundle(const std::string& path) = 0;
    virtual void UnLoadAssetBundleTrue(const std::string& filename) = 0;
    virtual std::shared_ptr<AssetInfo> GetAssetInfo(const std::string& AssetPath) = 0;
    virtual void UnLoadAllAssetBundle(bool flag) = 0;
    virtual void UnLoadAsset(const std::string& path) = 0;
    virtual void Update(float time) = 0;
    virtual void BeginChangeScene(IScene* info) = 0;
    virtual void EndChangeScene(IScene* info) = 0;
    virtual std::vector<std::string> LoadAssetBundles() = 0;
    virtual void LoadPackageMapping(const std::string& packagePath) = 0;
    virtual void Reset() = 0;
    virtual bool CheckAssetExist(const std::string& assetName) = 0;
    // The optional keeps "no answer" apart from an empty list of bundles.
    virtual BundleNames GetDependAssetBundles(const std::string& assetPath) = 0;
    virtual BundleNames GetDependAssetBundleWithBundleName(const std::string& assetBundleName) = 0;
    virtual bool RegisterAssetBundleLoaded(const std::string& assetBundlePath,
                                           std::shared_ptr<host::AssetBundle> handle) = 0;
};

}  // namespace FrameWork
