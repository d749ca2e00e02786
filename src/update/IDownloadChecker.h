#pragma once
#include <cstdint>

namespace FrameWork::HttpDownLoad {

class DownloadInfo;

// Ties a download to what the content catalogue expects of it.
class IDownloadChecker {
public:
    virtual ~IDownloadChecker() = default;
    // The file is already in place and needs no body.
    virtual bool CheckFileCompleted(DownloadInfo* info) = 0;
    // Sets the record's ContentLength and says whether the response may be used.
    virtual bool SetContentLength(DownloadInfo* info, int64_t declared) = 0;
};

}  // namespace FrameWork::HttpDownLoad
