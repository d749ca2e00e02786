/*
 * Builds shared download records for memory or file targets; the ranged overloads reuse the plain
 * ones and then add the byte range.
 */
#include "update/DownloadInfoFactory.h"

namespace FrameWork::HttpDownLoad {

std::shared_ptr<DownloadInfoData> DownloadInfoFactory::GetDownloadInfoData(const std::string& url) {
    return std::make_shared<DownloadInfoData>(url);
}

std::shared_ptr<DownloadInfoData> DownloadInfoFactory::GetDownloadInfoData(const std::string& url,
                                                                           int32_t start, int32_t end) {
    auto info = GetDownloadInfoData(url);
    info->RequestRange = DownloadInfo::Range{start, end};
    return info;
}

std::shared_ptr<DownloadInfoFile> DownloadInfoFactory::GetDownloadInfoFile(
    const std::string& url, const std::optional<std::string>& filePath) {
    return std::make_shared<DownloadInfoFile>(url, filePath);
}

std::shared_ptr<DownloadInfoFile> DownloadInfoFactory::GetDownloadInfoFile(
    const std::string& url, const std::optional<std::string>& filePath, int32_t start, int32_t end) {
    auto info = GetDownloadInfoFile(url, filePath);
    // The range narrows what is fetched, not where it is written: bytes 100 to 199 of the resource
    // land at the start of the target file.
    info->RequestRange = DownloadInfo::Range{start, end};
    return info;
}

}  // namespace FrameWork::HttpDownLoad
