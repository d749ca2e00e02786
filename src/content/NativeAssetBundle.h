#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "content/INativeAssetBundle.h"

namespace FrameWork {

// A host bundle with its name and its count of uses. The count has no lower
// bound: a bundle given back more often than it was taken goes negative,
// which keeps it out of the release path (and is logged, since it means a
// caller's books are wrong).
class NativeAssetBundle : public INativeAssetBundle {
public:
    NativeAssetBundle(std::shared_ptr<host::AssetBundle> handle, std::string bundleName);

    void UnLoadAssetBundle() override;
    void UnloadAssetBundleFalse() override;
    const std::string& Name() const override { return name; }
    const std::shared_ptr<host::AssetBundle>& Value() const override { return asset; }

    void IncreaseRefrence() { ++Refrences; }
    void ReduceRefrence();
    int32_t ReferenceCount() const { return Refrences; }

private:
    std::shared_ptr<host::AssetBundle> asset;
    std::string name;
    int32_t Refrences = 0;
};

}  // namespace FrameWork
