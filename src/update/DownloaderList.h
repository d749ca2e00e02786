#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace FrameWork::HttpDownLoad {

class DownloadInfo;
class DownloadHandler;
class DownloadListCallback;
class DownloadWorker;
class IDownloadChecker;

// Downloads a list of files on at most `parallelNum` named worker threads,
// each checked against its bundle's record in the version registry,
// adds up their progress, reports each file's end and, once, the end of the
// whole list; every report reaches the list callback on the main thread.
// Lives in the download host's registry, which beats it every frame and
// disposes it once it is over.
//
// The list's state is shared with its workers and its posted reports, so a
// disposed list leaves nothing dangling; after the disposal no new report
// is posted and a worker takes no further record, and a list disposed
// before its end drops the reports it had posted that have not run yet.
class DownloaderList {
public:
    static constexpr const char* DefaultTaskName = "DownloadList Worker Thread";

    // Main thread. A parallel limit below 1 is taken as 1 (with a warning);
    // a list with no records is over at once and reports true.
    DownloaderList(std::vector<std::shared_ptr<DownloadInfo>> records,
                   std::shared_ptr<DownloadListCallback> callback, std::shared_ptr<DownloadHandler> handle,
                   int32_t parallelNum, const std::string& taskName = {});
    ~DownloaderList();
    DownloaderList(const DownloaderList&) = delete;
    DownloaderList& operator=(const DownloaderList&) = delete;

    // Main thread, once per frame: drops ended workers and tops them up to
    // min(parallel limit, queued records), named "{0} #{1}" from index 0.
    void ThreadHeartbeat();
    bool TaskOver() const;
    // Main thread: cancels and releases the handle, lets go of the workers.
    void Dispose();
    bool Disposed() const;

    const std::shared_ptr<IDownloadChecker>& CheckAssetBundle() const;
    const std::string& TaskName() const;
    int32_t ParallelNum() const;
    // The workers held now, by their full names.
    std::vector<std::string> WorkerNames() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
    std::vector<std::shared_ptr<DownloadWorker>> _threadList;
};

}  // namespace FrameWork::HttpDownLoad
