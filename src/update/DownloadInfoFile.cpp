/*
 * Describes a file download for log lines, with a missing path shown as empty text.
 */
#include "update/DownloadInfoFile.h"

#include <fmt/format.h>

namespace FrameWork::HttpDownLoad {

std::string DownloadInfoFile::ToString() const {
    return fmt::format("filePath: {0}, url: {1}, range: {2}", FilePath.value_or(""), Url, RangeText());
}

}  // namespace FrameWork::HttpDownLoad
