#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "content/AssetBundleInfo.h"
#include "content/OrderedDictionary.h"

namespace FrameWork {

// A download list: the bundle records to fetch, in order, with a name index
// and their total size. The records stay shared with the version data they
// came from; the list owns neither them nor their routing.
//
// The index and the total reflect the list as it was at construction; later
// changes to the list show through Files(), FileCount() and QueryByIndex()
// only. Main thread.
class VersionDiffFile {
public:
    using BundleList = std::vector<std::shared_ptr<AssetBundleInfo>>;

    // Keeps `bundleList` itself (not a copy). A null list counts as empty,
    // but Files() answers it as given.
    explicit VersionDiffFile(std::shared_ptr<BundleList> bundleList);

    int32_t FileCount() const;
    // Sum of every entry's size (an entry listed twice counts twice),
    // modulo 2^32.
    uint32_t FileByteSize() const { return _totalFileSize; }
    // Null for an index below 0 or not below the count.
    std::shared_ptr<AssetBundleInfo> QueryByIndex(int i) const;
    // For a name listed twice the later record.
    std::shared_ptr<AssetBundleInfo> QueryByName(std::string_view name) const;
    const std::shared_ptr<BundleList>& Files() const { return _bundleList; }

private:
    std::shared_ptr<BundleList> _bundleList;
    std::unordered_map<std::string, std::shared_ptr<AssetBundleInfo>, TransparentStringHash, std::equal_to<>>
        _bundleDictionary;
    uint32_t _totalFileSize = 0;
};

}  // namespace FrameWork
