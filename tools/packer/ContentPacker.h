#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "PackManifest.h"
#include "framework/FrameWorkConfig.h"

namespace FrameWork::Tools {

// One bundle the packer wrote.
struct PackedBundle {
    std::string name;                 // bundle file name, as the version data and maps name it
    std::string package;              // data path of its package
    std::vector<std::string> assets;  // asset paths it holds ("UI/Icons/Hero.png")
};

struct PackResult {
    std::vector<PackedBundle> bundles;  // content bundles, without the map bundles
    std::vector<std::string> files;     // every file written, relative to the output folder
};

// Builds a content folder into what the catalogue reads: the bundles, each
// package's map bundle and version data (new layout) and the split-package
// configuration, all below `outFolder` under the names the configuration
// record gives. `outFolder` is a bundle root: the packaged one
// ("<streaming>/<assetBundleBuildPath>") or the download folder.
//
// Asset paths are the content folder's relative paths. A file belongs to the
// package whose path is the longest one its path lies below ("/dlc1" holds
// "dlc1/..."); the main package holds the rest. A directory's files share
// one bundle (lower-cased directory + extension) unless the manifest names
// the bundle or lists the directory as one bundle per file; files directly
// in the folder get a bundle each.
class ContentPacker {
public:
    // `config` is the application's configuration record; the manifest's
    // "config" object overrides its fields. Raises on any failure.
    static PackResult Pack(const std::string& sourceFolder, const std::string& outFolder,
                           const PackManifest& manifest, const FrameWorkConfig& config);
    // The configuration the packer names files by: the record read from
    // `configFile` (JSON of FrameWorkConfig fields) or the defaults, with the
    // manifest's overrides on top.
    static FrameWorkConfig MakeConfig(const PackManifest& manifest,
                                      const std::optional<std::string>& configFile);
};

}  // namespace FrameWork::Tools
