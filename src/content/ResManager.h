#pragma once
#include <memory>
#include <string>

#include "framework/ManagerInstance.h"
#include "framework/StandInManager.h"
#include "platform/host/Asset.h"
#include "platform/host/AssetBundle.h"
#include "platform/host/Host.h"

namespace FrameWork {

// The resource facade: assets by path from the content bundles. Until its own work lands it is the
// manager protocol alone, so the start-up can create and register it.
class ResManager : public StandInManager, public ManagerInstance<ResManager> {
public:
    ResManager() : StandInManager("ResManager") {}

    // Until the catalogue resolves asset paths to bundles, a path is looked up
    // as an entry of the bundles the host holds. Each call is recorded as
    // ("res", "Load" or "UnLoadAsset", path).
    virtual std::shared_ptr<host::Asset> Load(const std::string& name, host::AssetKind type) {
        RecordCall("res", "Load", name);
        if (name.empty()) return nullptr;
        auto* hostPtr = host::Host::CurrentOrNull();
        if (!hostPtr) return nullptr;
        for (const auto& bundle : hostPtr->LoadedBundles())
            if (bundle->Contains(name))
                if (auto asset = bundle->LoadAsset(name, type)) return asset;
        return nullptr;
    }
    template <class T>
    std::shared_ptr<T> Load(const std::string& path) {
        return std::dynamic_pointer_cast<T>(Load(path, T::StaticKind));
    }
    virtual void UnLoadAsset(const std::string& path) { RecordCall("res", "UnLoadAsset", path); }

private:
    static void RecordCall(const char* kind, const char* call, const std::string& path) {
        if (auto* hostPtr = host::Host::CurrentOrNull()) hostPtr->Records().Add(kind, call, path);
    }
};

}  // namespace FrameWork
