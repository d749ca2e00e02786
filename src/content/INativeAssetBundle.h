#pragma once
#include <memory>
#include <string>

namespace host {
class AssetBundle;
}

namespace FrameWork {

// A loaded content bundle as the resource layer hands it out.
class INativeAssetBundle {
public:
    virtual ~INativeAssetBundle() = default;
    // The file name it was requested under ("lua/lua64.bndl").
    virtual const std::string& Name() const = 0;
    // The host's handle of the loaded bundle.
    virtual const std::shared_ptr<host::AssetBundle>& Value() const = 0;
    // Unloads it and destroys every object loaded from it.
    virtual void UnLoadAssetBundle() = 0;
    // Unloads it; objects already loaded from it stay alive.
    virtual void UnloadAssetBundleFalse() = 0;
};

}  // namespace FrameWork
