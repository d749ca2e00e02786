#pragma once
#include <functional>
#include <memory>

#include "update/DownloadCallback.h"

namespace FrameWork::HttpDownLoad {

// The reports of a download list: those of its files, and one for the end
// of the whole list.
class DownloadListCallback : public DownloadCallback {
public:
    using TaskFunc = std::function<void(bool state)>;

    DownloadListCallback() = default;
    DownloadListCallback(StateFunc state, BytesFunc bytes, TaskFunc task)
        : DownloadCallback(std::move(state), std::move(bytes)), TaskState(std::move(task)) {}

    // Posts the list's end to the main thread.
    void TaskCallback(bool state);

    TaskFunc TaskState;
};

}  // namespace FrameWork::HttpDownLoad
