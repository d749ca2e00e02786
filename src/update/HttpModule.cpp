/*
 * Turns a download type number into a newly made DownloaderFile or DownloaderData behind the
 * shared Downloader base, keeping no state between calls; an unknown number ends in an exception
 * rather than a null pointer.
 */
#include "update/HttpModule.h"

#include <stdexcept>

#include "update/DownloaderData.h"
#include "update/DownloaderFile.h"

namespace FrameWork::HttpDownLoad {

std::shared_ptr<Downloader> HttpModule::GetDownloader(int32_t type) const {
    switch (type) {
        case static_cast<int32_t>(DownLoadType::DownloadFile):
            return std::make_shared<DownloaderFile>();
        case static_cast<int32_t>(DownLoadType::DownloadData):
            return std::make_shared<DownloaderData>();
        default:
            throw std::out_of_range(
                "Specified argument was out of the range of valid values. (Parameter 'type')");
    }
}

}  // namespace FrameWork::HttpDownLoad
