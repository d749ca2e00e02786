#pragma once
#include <memory>

#include "update/FileHttpDown.h"

namespace FrameWork::HttpDownLoad {

class HttpDownFactory {
public:
    // A DataHttpDown for a record of type DownData, a FileHttpDown otherwise.
    static std::shared_ptr<FileHttpDown> GetFileLoader(const DownFileInfoPtr& info);
};

}  // namespace FrameWork::HttpDownLoad
