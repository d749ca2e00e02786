#pragma once
// Runs one threaded download list to its end from the calling thread, the
// way the host's frame would, and times it.
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "update/DownloadInfo.h"
#include "update/DownloadListCallback.h"
#include "update/DownloaderList.h"
#include "update/OneThreadSynchronizationContext.h"

namespace benchsupport {

struct ListRun {
    bool ok = false;
    double seconds = 0;
};

inline ListRun RunThreadedList(const std::vector<std::shared_ptr<FrameWork::HttpDownLoad::DownloadInfo>>& records,
                               int parallel) {
    using namespace FrameWork::HttpDownLoad;
    ListRun run;
    bool ended = false;
    auto callback = std::make_shared<DownloadListCallback>(nullptr, nullptr, [&](bool state) {
        ended = true;
        run.ok = state;
    });
    const auto start = std::chrono::steady_clock::now();
    DownloaderList list(records, callback, nullptr, parallel);
    while (!ended) {
        list.ThreadHeartbeat();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        OneThreadSynchronizationContext::Instance().Update();
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

}  // namespace benchsupport
