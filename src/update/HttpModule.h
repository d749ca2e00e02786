#pragma once
#include <cstdint>
#include <memory>

#include "update/Downloader.h"

namespace FrameWork::HttpDownLoad {

// The downloader factory: a new downloader for every download.
class HttpModule {
public:
    // 1 a file downloader, 0 a data downloader; any other value raises
    // std::out_of_range naming the argument "type".
    std::shared_ptr<Downloader> GetDownloader(int32_t type) const;
    std::shared_ptr<Downloader> GetDownloader(DownLoadType type) const {
        return GetDownloader(static_cast<int32_t>(type));
    }
};

}  // namespace FrameWork::HttpDownLoad
