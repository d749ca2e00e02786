#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "update/DownloadInfoFile.h"

namespace FrameWork::HttpDownLoad {

// A pack index that cannot be used: truncated, a repeated name, a length or
// offset out of bounds, a name that would leave the save folder.
class PackIndexError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The index of a pack file: a 4-byte little-endian length L, then L bytes of
// entries (name as LEB128 byte count and UTF-8 bytes, int32 offset, int32
// length), the members elsewhere in the file at their offsets.
class PackIndex {
public:
    using Map = std::map<std::string, std::shared_ptr<DownloadInfoFile>>;

    // The largest index accepted; the index is read into memory whole.
    static constexpr int32_t MaxIndexLength = 16 * 1024 * 1024;

    // L from the first four bytes; raises PackIndexError when they are not
    // four or L is below 1 or above MaxIndexLength.
    static int32_t ReadLength(std::string_view head);
    // One record per entry of non-zero length (those of length 0 are skipped
    // with the logged error "length is 0: <name>"): Url = the pack's URL,
    // TrimmedPath = the name, FilePath = saveDir joined with the name (none
    // without a save folder), RequestRange = (offset, offset + length - 1).
    static std::shared_ptr<const Map> Parse(std::string_view index, const std::string& url,
                                            const std::optional<std::string>& saveDir);
};

}  // namespace FrameWork::HttpDownLoad
