/*
 * Edits and walks the package paths and dependency ids of one item, both kept in insertion order.
 */
#include "content/AssetPackageItem.h"

#include <algorithm>

namespace FrameWork {

void AssetPackageItem::AddSubPackagePath(const std::string& newSubPath) {
    PackageItems.push_back(newSubPath);
}

void AssetPackageItem::UpdateSubPackagePath(const std::string& oldSubPath, const std::string& newSubPath) {
    // Updating "/a" to "/c" in ["/a", "/b", "/a"] gives ["/b", "/a", "/c"]: the new path goes to
    // the end and does not take the old one's position.
    auto it = std::find(PackageItems.begin(), PackageItems.end(), oldSubPath);
    if (it != PackageItems.end()) PackageItems.erase(it);
    PackageItems.push_back(newSubPath);
}

void AssetPackageItem::AddDependency(int32_t packageId) {
    if (std::find(Dependencies.begin(), Dependencies.end(), packageId) == Dependencies.end())
        Dependencies.push_back(packageId);
}

void AssetPackageItem::ForeachPackagePath(const std::function<void(const std::string&)>& callback) const {
    if (!callback) return;
    // By index and by copy: a callback may add to the list it walks.
    for (size_t i = 0; i < PackageItems.size(); ++i) {
        std::string path = PackageItems[i];
        try {
            callback(path);
        } catch (...) {
        }
    }
}

void AssetPackageItem::ForeachPackageDependencies(const std::function<void(int32_t)>& callback) const {
    if (!callback) return;
    // The size is checked again on each pass, so ids appended by a callback are visited too, and
    // the id is passed by value, so a reallocation cannot affect it.
    for (size_t i = 0; i < Dependencies.size(); ++i) {
        try {
            callback(Dependencies[i]);
        } catch (...) {
        }
    }
}

}  // namespace FrameWork
