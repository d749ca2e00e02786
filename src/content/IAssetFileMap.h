#pragma once
#include <memory>
#include <string_view>

#include "content/AssetInfo.h"

namespace FrameWork {

class AssetPackagePath;

// Turns an asset path into the bundle that holds it.
class IAssetFileMap {
public:
    virtual ~IAssetFileMap() = default;
    // The resolved record, or null when no map knows the path. The record
    // belongs to a bounded pool that recycles it in place: use it at once,
    // or copy the names (or the pointer) to keep them.
    virtual const std::shared_ptr<AssetInfo>& GetAssetInfo(std::string_view path) = 0;
    // Loads the map of one package.
    virtual void LoadAssetMapping(const AssetPackagePath* packagePath) = 0;
    // Drops every map and every pooled record.
    virtual void Reset() = 0;
};

}  // namespace FrameWork
