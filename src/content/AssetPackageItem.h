#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace FrameWork {

// Packages grouped under one id, with the ids of the items it depends on.
class AssetPackageItem {
public:
    // The main package's path.
    static constexpr const char* MainPackagePath = "/";

    AssetPackageItem() = default;
    explicit AssetPackageItem(int32_t pid) : PackageId(pid) {}

    int32_t PackageId = 0;
    std::vector<std::string> PackageItems;
    // Without duplicates.
    std::vector<int32_t> Dependencies;

    // Appends, duplicates allowed.
    void AddSubPackagePath(const std::string& newSubPath);
    // Drops the first `oldSubPath` when present and appends `newSubPath` in
    // every case.
    void UpdateSubPackagePath(const std::string& oldSubPath, const std::string& newSubPath);
    // Appends the id unless it is there.
    void AddDependency(int32_t packageId);
    // Each element in order; a callback's exception is swallowed and the
    // walk goes on.
    void ForeachPackagePath(const std::function<void(const std::string&)>& callback) const;
    void ForeachPackageDependencies(const std::function<void(int32_t)>& callback) const;
};

}  // namespace FrameWork
