#pragma once
#include <memory>

#include "update/IPathDownloadHandlerTask.h"

namespace FrameWork {

// The scripts' handle on a web-request download list.
class PathDownloadHandler {
public:
    std::shared_ptr<IPathDownloadHandlerTask> task;

    void Stop() {
        if (task) task->Stop();
    }
    void Resume() {
        if (task) task->Resume();
    }
    void Cancel() {
        if (task) task->Cancel();
    }
};

using PathDownloadHandlerPtr = std::shared_ptr<PathDownloadHandler>;

}  // namespace FrameWork
