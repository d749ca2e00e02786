#pragma once
#include "update/WebDownLoader.h"

namespace FrameWork {

class WebLoaderFactory {
public:
    // A DownData record gets a loader into memory, any other one into a file.
    static WebDownLoaderPtr GetFileLoader(const DownFileInfoPtr& record);
};

}  // namespace FrameWork
