#pragma once
#include <string>

#include "update/DownloadInfo.h"

namespace FrameWork::HttpDownLoad {

// A download into memory.
class DownloadInfoData : public DownloadInfo {
public:
    using DownloadInfo::DownloadInfo;

    // The body once the download has read it.
    std::string Buffer;
};

}  // namespace FrameWork::HttpDownLoad
