/*
 * Declares the static makers of download records, one pair for bodies kept in memory and one for
 * bodies written to disk.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "update/DownloadInfoData.h"
#include "update/DownloadInfoFile.h"

namespace FrameWork::HttpDownLoad {

// New download records with their URL (and target) set.
class DownloadInfoFactory {
public:
    static std::shared_ptr<DownloadInfoData> GetDownloadInfoData(const std::string& url);
    // Both ends are inclusive, so a start of 100 and an end of 199 ask for 100 bytes.
    static std::shared_ptr<DownloadInfoData> GetDownloadInfoData(const std::string& url, int32_t start,
                                                                 int32_t end);
    // An absent filePath is accepted here; DownloaderFile throws std::invalid_argument when it
    // comes to write such a record.
    static std::shared_ptr<DownloadInfoFile> GetDownloadInfoFile(const std::string& url,
                                                                 const std::optional<std::string>& filePath);
    static std::shared_ptr<DownloadInfoFile> GetDownloadInfoFile(const std::string& url,
                                                                 const std::optional<std::string>& filePath,
                                                                 int32_t start, int32_t end);
};

}  // namespace FrameWork::HttpDownLoad
