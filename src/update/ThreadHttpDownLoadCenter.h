#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/BaseManager.h"
#include "framework/ManagerInstance.h"
#include "update/DownFileInfo.h"
#include "update/FileHttpDown.h"

namespace FrameWork::HttpDownLoad {

// Runs records on up to four worker threads with the thread HTTP
// downloaders, retrying each until it completes or has had 31 runs, and
// hands completions, progress and failures to the records' callbacks on the
// main thread, once per frame (InUpdate). The start-up does not make one:
// whoever does publishes it with SetInstance and registers it as a manager.
//
// Workers only run downloaders and move them between the four collections,
// under one lock; no callback runs while it is held. Marking a record
// isDelete does not stop its download, but silences it from then on.
class ThreadHttpDownLoadCenter : public BaseManager, public ManagerInstance<ThreadHttpDownLoadCenter> {
public:
    static constexpr size_t WorkerLimit = 4;
    static constexpr int MaxConnectionsPerServer = 200;

    // Also sets the worker HTTP client's cap of connections per server; the
    // client checks every server certificate with the standard validation.
    ThreadHttpDownLoadCenter();
    ~ThreadHttpDownLoadCenter() override;

    void DownloadAsync(const DownFileInfoPtr& info);
    void DeleteDownload(const DownFileInfoPtr& info);
    // Marks every queued, running or completed record whose taskID is that
    // of a record in `infos`.
    void StopDown(const std::vector<DownFileInfoPtr>& infos);
    void ClearAllDownloads();
    bool CheckNetworkActive() const;
    void InUpdate(float time) override;
    // Aborts the downloads in flight and waits for every worker.
    void Exit() override;
    void OnDestroy() override;

    // Entries of the running table, queued downloaders, and completions
    // not yet reported.
    size_t WorkerCount() const;
    size_t QueuedCount() const;
    size_t CompletedCount() const;

    int32_t MAX_THREAD_COUNT = 0;

private:
    struct Worker {
        std::thread thread;
        std::atomic<bool> alive{true};
        std::shared_ptr<FileHttpDown> downloader;
    };

    // With the lock held.
    void StartWorker();
    void WorkerLoop(const std::shared_ptr<Worker>& worker);
    void Shutdown();

    static inline std::mutex _lock;
    std::deque<std::shared_ptr<FileHttpDown>> _readyList;
    std::vector<std::shared_ptr<Worker>> _runningList;
    std::vector<DownFileInfoPtr> _completeList;
    std::vector<std::shared_ptr<FileHttpDown>> _errorList;
    bool m_stopping = false;
};

}  // namespace FrameWork::HttpDownLoad
