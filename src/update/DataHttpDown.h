#pragma once
#include "update/FileHttpDown.h"

namespace FrameWork::HttpDownLoad {

// A thread HTTP downloader whose body goes into the record's Data buffer,
// resuming from the record's byteLenth. Every copy is bounded by the
// buffer's real size, and a body larger than DownloadConfig::MaxDataSize is
// refused before a buffer is made for it.
class DataHttpDown : public FileHttpDown {
public:
    using FileHttpDown::FileHttpDown;

    bool ResetSize() override;
    bool Download(bool overwirteDownLoad) override;
};

}  // namespace FrameWork::HttpDownLoad
