/*
 * Parses a package's asset file map and answers lookups in it. Read fills the bundle list and the
 * directory index; a lookup then goes from directory key to bundle index to bundle name. Indexes
 * are not checked against the list while reading, but when a name is asked for.
 */
#include "content/FileMapInfo.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "content/ContentNames.h"
#include "framework/BinaryReader.h"

namespace FrameWork {

int32_t FileMapInfo::GetFileToAssetFlag(std::string_view DirtoryPath) const {
    auto it = FileIndexMap.find(DirtoryPath);
    return it == FileIndexMap.end() ? -2 : it->second;
}

const std::string& FileMapInfo::GetAsssetBundleNameByIndex(int32_t index) const {
    // Static because a reference is returned. Both -1 and -2 from GetFileToAssetFlag end here.
    static const std::string kNone;
    if (index < 0) return kNone;
    if (static_cast<size_t>(index) >= assetBundleList.size())
        throw std::out_of_range(
            fmt::format("Failed to find bundle {} of the asset file map of '{}': it lists {}.", index,
                        assetPackageDataPath, assetBundleList.size()));
    return assetBundleList[static_cast<size_t>(index)];
}

void FileMapInfo::Read(std::string_view bytes) {
    BinaryReader reader(bytes);
    reader.ReadInt32();
    reader.ReadStringView();
    int32_t bundles = reader.ReadInt32();
    if (bundles < 0)
        throw std::out_of_range(
            fmt::format("Failed to read the asset file map: the bundle count {} is negative.", bundles));
    // Each name takes at least its length byte: the rest bounds the room.
    assetBundleList.reserve(std::min(static_cast<size_t>(bundles), reader.Remaining()));
    for (int32_t i = 0; i < bundles; ++i) {
        std::string name = reader.ReadString();
        // The name is checked before it is stored, so the list holds only plain relative names.
        ContentNames::CheckRelativeName(name, "the map's bundle name");
        assetBundleList.push_back(std::move(name));
    }
    int32_t entries = reader.ReadInt32();
    // An entry takes at least five bytes, one for the key's length and four for the index: 100
    // bytes left reserve room for 20 at most, whatever count the data claims. A zero or negative
    // count reads no entries.
    if (entries > 0) FileIndexMap.reserve(std::min(static_cast<size_t>(entries), reader.Remaining() / 5));
    for (int32_t i = 0; i < entries; ++i) {
        std::string key = reader.ReadString();
        int32_t index = reader.ReadInt32();
        if (!FileIndexMap.try_emplace(key, index).second)
            throw std::invalid_argument(
                fmt::format("Failed to read the asset file map: '{}' is listed twice.", key));
    }
}

}  // namespace FrameWork
