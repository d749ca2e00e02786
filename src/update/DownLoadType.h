#pragma once
#include <cstdint>

namespace FrameWork::HttpDownLoad {

// The kind of a threaded downloader: into memory or into a file.
enum class DownLoadType : int32_t { DownloadData = 0, DownloadFile = 1 };

}  // namespace FrameWork::HttpDownLoad
