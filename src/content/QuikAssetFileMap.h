#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "content/AssetInfoPool.h"
#include "content/FileMapInfo.h"
#include "content/IAssetFileMap.h"
#include "content/OrderedDictionary.h"

namespace host {
class Component;
}

namespace FrameWork {

class FrameWorkConfig;

// The asset file map over every package's map, asked in the order the
// packages were registered (a map loaded again keeps its place). Main
// thread only.
class QuikAssetFileMap : public IAssetFileMap {
public:
    explicit QuikAssetFileMap(host::Component* owner);

    // The pooled hit is inline: it is the hot path of every asset lookup.
    const std::shared_ptr<AssetInfo>& GetAssetInfo(std::string_view path) override {
        const std::shared_ptr<AssetInfo>& record = infoPool.GetInfoOrEmpty(path);
        if (!record->assetBundleFileName.empty()) [[likely]]
            return record;
        return Resolve(path, record);
    }
    // Loads the package's map bundle through the routing, parses its map
    // asset, unloads the bundle. A missing bundle or asset registers
    // nothing; unreadable map bytes raise and leave the package without a
    // map. Null or IgnoreMapping does nothing.
    void LoadAssetMapping(const AssetPackagePath* packagePath) override;
    void Reset() override;
    // Parses map bytes and registers them under the package data path,
    // replacing an earlier map of that package in its place. On a read
    // error the package is left without a map and the error raised.
    virtual void LoadAssetMapping(const std::string& assetPackageDataPath, std::string_view mapSteam);
    void RemoveAssetMapping(std::string_view assetPackageDataPath);
    // Resolves `info` for `filename`; false when no map decides. Raises
    // std::invalid_argument for a path without '/' and '.', and for a
    // one-bundle-per-file path without '.'.
    bool GetAssetInfointernal(std::string_view filename, AssetInfo& info);

    // The map bundle's file name: "simple_" after the first '/' of
    // MapBundlePath (at the start without one).
    static std::string MapBundleFileName(std::string_view mapBundlePath);
    // The map asset's name: "simple_" after the last '/' of MapAssetPath.
    static std::string MapAssetName(std::string_view mapAssetPath);

    size_t MapCount() const { return filemap.Count(); }

private:
    // The record of a path the pool did not know resolved, or null.
    const std::shared_ptr<AssetInfo>& Resolve(std::string_view path,
                                              const std::shared_ptr<AssetInfo>& record);

    host::Component* mb;
    std::shared_ptr<FrameWorkConfig> config;
    OrderedDictionary<std::string, std::shared_ptr<FileMapInfo>> filemap;
    AssetInfoPool infoPool;
};

}  // namespace FrameWork
