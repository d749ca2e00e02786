#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace FrameWork {

class DownFileInfo;
using DownFileInfoPtr = std::shared_ptr<DownFileInfo>;

// Callbacks through which downloads report, on the main thread. An empty
// function is an unset callback.
using OnTaskDoneCallBack = std::function<void()>;
using OnTaskStepCallBack = std::function<void(const DownFileInfoPtr& FileInfo)>;
using OnTaskFailedCallBack = std::function<void(const DownFileInfoPtr& FileInfo)>;
using OnTaskProcessCallBack = std::function<void(uint64_t DownLoadedSize)>;
using FileDonwloadErrorCallBack =
    std::function<void(const DownFileInfoPtr& downUnit, const std::string& msg)>;
using FileDonwloadProgressCallBack =
    std::function<void(const DownFileInfoPtr& downUnit, uint32_t curSize, uint32_t allSize)>;
using FileDonwloadCompleteCallBack = std::function<void(const DownFileInfoPtr& downUnit)>;

}  // namespace FrameWork
