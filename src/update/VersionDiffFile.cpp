/*
 * Keeps an ordered bundle list together with a name index and a size total, both filled in one
 * pass at construction. Lookups by position read the shared list, while lookups by name read the
 * index. Null records are left out of the index and the total but still count as entries, so
 * QueryByIndex can answer null for a valid position.
 */
#include "update/VersionDiffFile.h"

namespace FrameWork {

VersionDiffFile::VersionDiffFile(std::shared_ptr<BundleList> bundleList)
    : _bundleList(std::move(bundleList)) {
    if (!_bundleList) return;
    _bundleDictionary.reserve(_bundleList->size());
    // Summed wide and narrowed once: the size is unsigned 32-bit by
    // definition and wraps, without any intermediate overflow.
    uint64_t total = 0;
    for (const auto& record : *_bundleList) {
        if (!record) continue;
        // A repeated name replaces the earlier record here, yet both sizes enter the total.
        _bundleDictionary.insert_or_assign(record->assetBundleName, record);
        total += record->size;
    }
    // Sizes 4294967295 and 2 add up to 4294967297, which narrows to 1.
    _totalFileSize = static_cast<uint32_t>(total);
}

int32_t VersionDiffFile::FileCount() const {
    return _bundleList ? static_cast<int32_t>(_bundleList->size()) : 0;
}

std::shared_ptr<AssetBundleInfo> VersionDiffFile::QueryByIndex(int i) const {
    if (!_bundleList || i < 0 || static_cast<size_t>(i) >= _bundleList->size()) return nullptr;
    return (*_bundleList)[static_cast<size_t>(i)];
}

std::shared_ptr<AssetBundleInfo> VersionDiffFile::QueryByName(std::string_view name) const {
    // The transparent hash and comparison let the view be looked up without building a string.
    auto it = _bundleDictionary.find(name);
    return it == _bundleDictionary.end() ? nullptr : it->second;
}

}  // namespace FrameWork
