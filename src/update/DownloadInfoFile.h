#pragma once
#include <optional>
#include <string>

#include "update/DownloadInfo.h"

namespace FrameWork::HttpDownLoad {

// A download into a file.
class DownloadInfoFile : public DownloadInfo {
public:
    DownloadInfoFile() = default;
    DownloadInfoFile(std::string url, std::optional<std::string> filePath)
        : DownloadInfo(std::move(url)), FilePath(std::move(filePath)) {}

    // The target file; none is an error at download time.
    std::optional<std::string> FilePath;
    // The bundle name: the key of the bundle's record in the version registry.
    std::string TrimmedPath;
    // The expected digest of the whole file (32 lower-case hex digits); none
    // never matches.
    std::optional<std::string> MD5;

    // "filePath: {0}, url: {1}, range: {2}".
    std::string ToString() const override;
};

}  // namespace FrameWork::HttpDownLoad
