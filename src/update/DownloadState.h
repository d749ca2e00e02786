#pragma once
#include <cstdint>

namespace FrameWork::HttpDownLoad {

// The result of one attempt of a threaded download.
enum class DownloadState : int32_t { DownloadFailed = 0, DownloadComplete = 1, DownloadCanceled = 2 };

}  // namespace FrameWork::HttpDownLoad
