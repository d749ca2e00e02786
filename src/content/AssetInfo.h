#pragma once
#include <string>
#include <utility>

namespace FrameWork {

// What the asset file map answers for one asset path.
class AssetInfo {
public:
    AssetInfo() = default;
    explicit AssetInfo(std::string _fileName) : fileName(std::move(_fileName)) {}

    // The asset path as asked, relative to the configured data folder.
    std::string fileName;
    // The asset's full name inside its bundle ("Assets" + DataPath + "/" + fileName).
    std::string assetName;
    // File name of the bundle that holds it; empty while unresolved.
    std::string assetBundleFileName;
};

}  // namespace FrameWork
