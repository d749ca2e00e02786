#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/AssetPackageItem.h"
#include "content/AssetPackagePath.h"
#include "content/OrderedDictionary.h"

namespace FrameWork {

// The split-package configuration: one entry per package and the package
// items, read from and written to its binary file.
class AssetPackageConfig {
public:
    using PathTable = OrderedDictionary<std::string, std::shared_ptr<AssetPackagePath>>;
    using ItemTable = OrderedDictionary<int32_t, std::shared_ptr<AssetPackageItem>>;

    int32_t PackageConfigVersion = 0;
    // Not read or written by the file operations.
    std::vector<AssetPackageItem> AssetPackageList;
    std::vector<AssetPackagePath> AssetSubPackageList;
    // Items by PackageId; absent until a file is read (or a builder fills it).
    std::optional<ItemTable> AssetPackageItems;
    // Package entries by DataPath, in file order; absent until read.
    std::optional<PathTable> AssetPackagePaths;

    // Reads the file layout. False on any failure (short data, a bad count,
    // a name that would leave its folder); what was read before it stays. A
    // repeated DataPath or PackageId is no failure: the later one wins.
    bool Deserialize(std::string_view buffer);
    // The answer of the last Deserialize; none when never read.
    std::optional<bool> LastDeserializeResult() const { return m_lastDeserialize; }
    // Whether the configuration may be put in use or written: both tables
    // present and no failed read.
    bool IsUsable() const;

    // Serialize(path) at the download folder's AssetSplitPackageConfigPath.
    void Serialize();
    // Writes the file layout to `versionDataPath` (temporary file, then
    // renamed over it). A configuration that is not usable is refused:
    // reported, and the file is left as it is. I/O failures raise.
    void Serialize(const std::string& versionDataPath);
    void EditorSerialize(const std::string& /*path*/) {}

    // The package path of the registered configuration that holds an asset:
    // the package with the most segments whose path the normalised asset
    // path equals or continues with '/' after; "/" holds every path. None
    // when there is no configuration or no package matches.
    static std::optional<std::string> CheckPathPackage(const std::string& assetPath);
    std::optional<std::string> FindPathPackage(const std::string& assetPath) const;

    std::string ToString() const;

private:
    std::optional<bool> m_lastDeserialize;
};

}  // namespace FrameWork
