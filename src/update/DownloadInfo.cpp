/*
 * Tells whether a download has arrived in full and formats its URL and range for log lines.
 */
#include "update/DownloadInfo.h"

#include <fmt/format.h>

namespace FrameWork::HttpDownLoad {

bool DownloadInfo::DownloadComplete() const {
    const uint64_t length = ContentLength.load();
    // An unknown length (0) never counts as complete, even when 0 bytes arrived.
    return length != 0 && length == DownloadedLength.load();
}

std::string DownloadInfo::RangeText() const {
    if (!RequestRange) return {};
    return fmt::format("({0}, {1})", RequestRange->first, RequestRange->second);
}

std::string DownloadInfo::ToString() const {
    return fmt::format("url: {0}, range: {1}", Url, RangeText());
}

}  // namespace FrameWork::HttpDownLoad
