#pragma once
#include <cstdint>
#include <string>

namespace FrameWork {

// One package's entry in the split-package configuration.
class AssetPackagePath {
public:
    // "/" for the main package, otherwise '/' and the package's segments.
    std::string DataPath;
    // Relative name of the bundle holding the package's asset file map.
    std::string MapBundlePath;
    // Name of the asset file map inside that bundle.
    std::string MapAssetPath;
    // Relative name of the package's version data, without "new_".
    std::string VersionDataPath;
    int32_t PackageVersion = 0;
    bool Builtin = false;
    bool IgnoreMapping = false;

    bool IsMainPackage() const { return DataPath == "/"; }
    // VersionDataPath with its file name given the "new_" prefix; computed
    // once. Raises std::invalid_argument when the file name is empty.
    const std::string& NewVersionDataPath();
    // `filePath` with its stem S replaced by S_<package path with '/' as
    // '_'>; unchanged for "/" or "". Raises std::invalid_argument when the
    // stem is empty.
    static std::string TrimPackageFilePath(const std::string& packagePath, const std::string& filePath);
    // The entry's names derived from the configuration for `dataPath`.
    void SetPackagePath(const std::string& dataPath);
    // 0 for the main package.
    void SetPackageVersion(int32_t version);

private:
    std::string _newVersionDataPath;
};

}  // namespace FrameWork
