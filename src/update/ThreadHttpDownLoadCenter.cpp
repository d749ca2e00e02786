/*
 * Downloads queued records on worker threads and reports the outcomes on the main thread.
 * DownloadAsync queues a downloader and may start a worker; WorkerLoop runs it and files it as
 * completed, finally failed or queued again. InUpdate takes the results out under the lock and
 * releases it before calling the records' callbacks, since a callback may call back into the
 * centre and _lock is not recursive. It also joins ended workers and starts replacements. Shutdown
 * is final: m_stopping is never reset, and records passed in later are dropped.
 */
#include "update/ThreadHttpDownLoadCenter.h"

#include <algorithm>
#include <set>

#include "framework/ExceptionText.h"
#include "framework/LMDebuger.h"
#include "framework/Util.h"
#include "update/HttpDownFactory.h"
#include "update/HttpServerConnections.h"

namespace FrameWork::HttpDownLoad {

ThreadHttpDownLoadCenter::ThreadHttpDownLoadCenter() {
    HttpServerConnections::SetMaxPerServer(MaxConnectionsPerServer);
}

ThreadHttpDownLoadCenter::~ThreadHttpDownLoadCenter() {
    Shutdown();
}

void ThreadHttpDownLoadCenter::DownloadAsync(const DownFileInfoPtr& info) {
    if (!info) return;
    auto downloader = HttpDownFactory::GetFileLoader(info);
    std::lock_guard lock(_lock);
    if (m_stopping) return;
    _readyList.push_back(std::move(downloader));
    // An ended worker still counts towards the limit until InUpdate removes it. With six records
    // queued in a row on an idle centre, four start a worker each and two wait in the queue.
    if (_runningList.size() < WorkerLimit) StartWorker();
}

void ThreadHttpDownLoadCenter::StartWorker() {
    auto worker = std::make_shared<Worker>();
    _runningList.push_back(worker);
    // The thread's first step is to take _lock, which the caller still holds, so the worker cannot
    // go on before its handle is stored. The lambda's copy of the pointer keeps the Worker alive
    // until the loop returns.
    worker->thread = std::thread([this, worker] { WorkerLoop(worker); });
}

void ThreadHttpDownLoadCenter::WorkerLoop(const std::shared_ptr<Worker>& worker) {
    while (true) {
        std::shared_ptr<FileHttpDown> downloader;
        {
            std::lock_guard lock(_lock);
            if (m_stopping || _readyList.empty()) {
                worker->alive = false;
                return;
            }
            downloader = _readyList.front();
            _readyList.pop_front();
            // A record marked while it was queued is dropped here without a run or a callback, and
            // the worker goes on to the next one.
            if (downloader->FileInfo()->isDelete) continue;
            worker->downloader = downloader;
        }
        try {
            downloader->Run();
        } catch (...) {
            // An escaping error is a failed run like any other, so the
            // record still ends after its 31 runs instead of coming back
            // for ever.
            downloader->FailRun("Download Error " + CurrentExceptionText());
        }
        // The lock was free during Run, so other workers and the main thread could use the queue
        // meanwhile.
        std::lock_guard lock(_lock);
        worker->downloader = nullptr;
        if (downloader->State() == FileHttpDown::DownLoadState::Complete) {
            _completeList.push_back(downloader->FileInfo());
            continue;
        }
        // A failed run also ends this worker. A record with runs left goes to the back of the
        // queue, behind those already waiting, for another worker or one that InUpdate starts
        // later.
        if (downloader->HasLoadFailed())
            _errorList.push_back(downloader);
        else
            _readyList.push_back(downloader);
        worker->alive = false;
        return;
    }
}

void ThreadHttpDownLoadCenter::DeleteDownload(const DownFileInfoPtr& info) {
    if (!info) return;
    std::lock_guard lock(_lock);
    info->isDelete = true;
}

void ThreadHttpDownLoadCenter::StopDown(const std::vector<DownFileInfoPtr>& infos) {
    std::set<uint64_t> ids;
    for (const auto& info : infos)
        if (info) ids.insert(info->taskID);
    // Matching goes by taskID and not by pointer, so a different record object with the same id is
    // marked too.
    const auto mark = [&ids](const DownFileInfoPtr& info) {
        if (info && ids.count(info->taskID)) info->isDelete = true;
    };
    std::lock_guard lock(_lock);
    for (const auto& d : _readyList) mark(d->FileInfo());
    for (const auto& w : _runningList)
        if (w->downloader) mark(w->downloader->FileInfo());
    for (const auto& info : _completeList) mark(info);
}

void ThreadHttpDownLoadCenter::ClearAllDownloads() {
    std::lock_guard lock(_lock);
    for (const auto& d : _readyList) d->FileInfo()->isDelete = true;
    for (const auto& w : _runningList)
        if (w->downloader) w->downloader->FileInfo()->isDelete = true;
    for (const auto& info : _completeList) info->isDelete = true;
}

bool ThreadHttpDownLoadCenter::CheckNetworkActive() const {
    return Util::CanConnectToNetWork();
}

void ThreadHttpDownLoadCenter::InUpdate(float /*time*/) {
    // Completions.
    std::vector<DownFileInfoPtr> completed;
    {
        std::lock_guard lock(_lock);
        // Swapping empties the shared list in one step; completions that arrive during the
        // callbacks wait for the next frame.
        completed.swap(_completeList);
    }
    for (const auto& info : completed) {
        {
            // A record queued twice may still be read by a worker.
            std::lock_guard lock(_lock);
            // The flag also serves as the mark of a reported record: if one was queued twice and
            // completed twice, the second entry is skipped here.
            if (info->isDelete) continue;
            info->isDelete = true;
        }
        // The length stands for both current and total, so a record of 500 bytes ends with a
        // progress report of 500 of 500.
        const uint32_t length = std::atomic_ref<uint32_t>(info->byteLenth).load();
        if (info->progressFun) info->progressFun(info, length, length);
        if (info->completeFun) {
            // The batch has already left _completeList, so an error escaping here would lose the
            // completions behind it.
            try {
                info->completeFun(info);
            } catch (...) {
                LMDebuger::LogError("UpdateComplete " + CurrentExceptionText());
            }
        }
    }

    // Progress of the downloads in flight.
    std::vector<std::shared_ptr<FileHttpDown>> running;
    {
        // The copied pointers keep the downloaders alive after the lock is released, even if a
        // worker finishes with one during the callbacks.
        std::lock_guard lock(_lock);
        for (const auto& w : _runningList)
            if (w->downloader) running.push_back(w->downloader);
    }
    for (const auto& d : running) {
        const auto& info = d->FileInfo();
        if (!info->isDelete && info->progressFun) info->progressFun(info, d->CurSize(), d->AllSize());
    }

    // Records that failed for good.
    std::vector<std::shared_ptr<FileHttpDown>> failed;
    {
        std::lock_guard lock(_lock);
        failed.swap(_errorList);
    }
    for (const auto& d : failed) {
        const auto& info = d->FileInfo();
        if (info->isDelete || !info->errorFun) continue;
        info->errorFun(info, d->Error());
        d->ClearError();
    }

    // Workers: the ended ones leave, and at most one starts per frame.
    std::vector<std::thread> ended;
    {
        std::lock_guard lock(_lock);
        if (_readyList.empty() && _runningList.empty()) return;
        for (auto it = _runningList.begin(); it != _runningList.end();) {
            if ((*it)->alive) {
                ++it;
                continue;
            }
            if ((*it)->downloader) _readyList.push_back((*it)->downloader);
            // The handle moves out so that the join can happen without the lock. It has to be
            // joined before the vector goes, as destroying a joinable std::thread terminates the
            // process.
            ended.push_back(std::move((*it)->thread));
            it = _runningList.erase(it);
        }
    }
    // An ended worker has left its loop; joining only waits for it to return.
    for (auto& t : ended)
        if (t.joinable()) t.join();
    // Without a network the queue is kept and no replacement worker starts; workers already
    // running carry on.
    if (!CheckNetworkActive()) return;
    std::lock_guard lock(_lock);
    if (!m_stopping && _runningList.size() < WorkerLimit && !_readyList.empty()) StartWorker();
}

size_t ThreadHttpDownLoadCenter::WorkerCount() const {
    std::lock_guard lock(_lock);
    return _runningList.size();
}

size_t ThreadHttpDownLoadCenter::QueuedCount() const {
    std::lock_guard lock(_lock);
    return _readyList.size();
}

size_t ThreadHttpDownLoadCenter::CompletedCount() const {
    std::lock_guard lock(_lock);
    return _completeList.size();
}

// Reached from Exit, OnDestroy and the destructor; a repeated call finds no workers left and does
// nothing more. The joins run without the lock because a worker needs it to file its result and
// leave the loop.
void ThreadHttpDownLoadCenter::Shutdown() {
    std::vector<std::shared_ptr<Worker>> workers;
    {
        std::lock_guard lock(_lock);
        m_stopping = true;
        workers = _runningList;
        for (const auto& w : workers)
            if (w->downloader) w->downloader->Abort();
    }
    for (auto& w : workers)
        if (w->thread.joinable()) w->thread.join();
    std::lock_guard lock(_lock);
    _runningList.clear();
}

void ThreadHttpDownLoadCenter::Exit() {
    Shutdown();
}

void ThreadHttpDownLoadCenter::OnDestroy() {
    Shutdown();
    BaseManager::OnDestroy();
}

}  // namespace FrameWork::HttpDownLoad
