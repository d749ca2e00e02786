/*
 * Derives a package's file names from configured base names by working the package path into the
 * file stem, which gives each package path its own set of names. SetPackagePath fills them
 * together, and the "new_" name is computed on first request and cached until the next
 * SetPackagePath.
 */
#include "content/AssetPackagePath.h"

#include <algorithm>
#include <stdexcept>

#include "content/ContentNames.h"
#include "framework/GameConfig.h"

namespace FrameWork {

const std::string& AssetPackagePath::NewVersionDataPath() {
    if (_newVersionDataPath.empty()) {
        // "data/version.bin" becomes "data/new_version.bin".
        std::string fileName(ContentNames::FileName(VersionDataPath));
        _newVersionDataPath = ContentNames::ReplaceAll(VersionDataPath, fileName, "new_" + fileName);
    }
    return _newVersionDataPath;
}

std::string AssetPackagePath::TrimPackageFilePath(const std::string& packagePath,
                                                  const std::string& filePath) {
    // For package "/dlc1/maps" and file "map.bytes", the stem "map" becomes "map_dlc1_maps",
    // giving "map_dlc1_maps.bytes". Package "/" is empty once its slash is dropped, so the file
    // path comes back unchanged.
    std::string package = packagePath;
    if (!package.empty() && package.front() == '/') package.erase(0, 1);
    std::string stem(ContentNames::FileNameWithoutExtension(filePath));
    std::string newStem = stem;
    if (!package.empty()) {
        newStem = stem + "/" + package;
        std::replace(newStem.begin(), newStem.end(), '/', '_');
    }
    return ContentNames::ReplaceAll(filePath, stem, newStem);
}

void AssetPackagePath::SetPackagePath(const std::string& dataPath) {
    // Checked before any assignment, so a throw here leaves the entry as it was.
    const auto* config = GameConfig::Config();
    if (!config) throw std::logic_error("Failed to set the package path: no configuration is installed.");
    DataPath = dataPath;
    MapAssetPath =
        "Assets" + config->DataPath + "/" + TrimPackageFilePath(dataPath, config->AssetInfoMappingAssetPath);
    MapBundlePath = TrimPackageFilePath(dataPath, config->AssetInfoMappingBundlePath);
    VersionDataPath = TrimPackageFilePath(dataPath, config->VersionDataFileName);
    // The cached "new_" name belonged to the old VersionDataPath.
    _newVersionDataPath.clear();
}

void AssetPackagePath::SetPackageVersion(int32_t version) {
    // The main package stays at version 0 whatever is passed in.
    PackageVersion = IsMainPackage() ? 0 : version;
}

}  // namespace FrameWork
