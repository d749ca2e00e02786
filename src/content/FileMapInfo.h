#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "content/OrderedDictionary.h"

namespace FrameWork {

// One package's asset file map: which bundle holds each asset directory's
// assets, or -1 when every file of the directory has a bundle of its own.
class FileMapInfo {
public:
    std::string assetPackageDataPath;
    // Bundle file names in file order; an entry's index is its bundle index.
    std::vector<std::string> assetBundleList;
    // Directory key (exact case) to bundle index; -1: one bundle per file.
    std::unordered_map<std::string, int32_t, TransparentStringHash, std::equal_to<>> FileIndexMap;

    // The stored index, or -2 when the key is absent.
    int32_t GetFileToAssetFlag(std::string_view DirtoryPath) const;
    // "" for a negative index; std::out_of_range past the list's end.
    const std::string& GetAsssetBundleNameByIndex(int32_t index) const;

    // Reads map bytes: an ignored int32 and string, the bundle names, then
    // the directory entries. Raises on truncated data, a negative bundle
    // count, a repeated key or a bundle name that would leave its folder.
    void Read(std::string_view bytes);
};

}  // namespace FrameWork
