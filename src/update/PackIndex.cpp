/*
 * Decodes a pack's index into download records, one per named entry. ReadLength checks the
 * four-byte head that gives the index size, and Parse walks the index itself, giving each record
 * the pack's URL and the byte range of its entry. Damaged or refused input surfaces as
 * PackIndexError, and no partial map is returned.
 */
#include "update/PackIndex.h"

#include <limits>

#include "framework/BinaryReader.h"
#include "framework/LMDebuger.h"
#include "framework/PathTool.h"

namespace FrameWork::HttpDownLoad {

int32_t PackIndex::ReadLength(std::string_view head) {
    if (head.size() != 4)
        throw PackIndexError("pack index head is " + std::to_string(head.size()) + " bytes, not 4");
    BinaryReader reader(head);
    const int32_t length = reader.ReadInt32();
    if (length < 1 || length > MaxIndexLength)
        throw PackIndexError("pack index length out of bounds: " + std::to_string(length));
    return length;
}

std::shared_ptr<const PackIndex::Map> PackIndex::Parse(std::string_view index, const std::string& url,
                                                       const std::optional<std::string>& saveDir) {
    auto map = std::make_shared<Map>();
    BinaryReader reader(index);
    try {
        while (reader.Remaining() > 0) {
            std::string name = reader.ReadString();
            const int32_t offset = reader.ReadInt32();
            const int32_t length = reader.ReadInt32();
            // An inclusive range cannot express zero bytes, so an empty entry is logged and left
            // out of the map; callers will not find its name.
            if (length == 0) {
                LMDebuger::LogError("length is 0: " + name, LoggeTag::FRAMEWORK);
                continue;
            }
            if (offset < 0 || length < 0)
                throw PackIndexError("pack entry '" + name + "' has a negative offset or length");
            // Computed in 64 bits so the sum cannot overflow before the check. Offset 100 with
            // length 50 ends at 149; offset 2147483647 with length 2 would end at 2147483648 and
            // is refused.
            const int64_t last = int64_t{offset} + length - 1;
            if (last > std::numeric_limits<int32_t>::max())
                throw PackIndexError("pack entry '" + name + "' ends beyond the 32-bit range");
            auto record = std::make_shared<DownloadInfoFile>();
            record->Url = url;
            record->TrimmedPath = name;
            // Without a save directory, FilePath is left unset and the name does not go through
            // this path check.
            if (saveDir) record->FilePath = PathTool::CombineChecked(*saveDir, name);
            record->RequestRange = DownloadInfo::Range{offset, static_cast<int32_t>(last)};
            if (!map->emplace(name, record).second)
                throw PackIndexError("pack entry '" + name + "' is repeated");
        }
    } catch (const EndOfStreamError&) {
        // Reached when the bytes run out inside an entry; an index that ends exactly after one
        // leaves the loop normally.
        throw PackIndexError("pack index truncated at byte " + std::to_string(reader.Position()));
    } catch (const UnsafePathError& e) {
        throw PackIndexError(std::string("pack entry name refused: ") + e.what());
    }
    return map;
}

}  // namespace FrameWork::HttpDownLoad
