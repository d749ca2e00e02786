#include "update/DownloaderList.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>

#include <fmt/format.h>

#include "framework/LMDebuger.h"
#include "update/DownloadCheckAssetBundle.h"
#include "update/DownloadHandler.h"
#include "update/DownloadInfo.h"
#include "update/DownloadListCallback.h"
#include "update/DownloadWorker.h"
#include "update/HttpFacade.h"
#include "update/IDownloadCallback.h"
#include "update/OneThreadSynchronizationContext.h"
#include "update/OperationCanceledError.h"

namespace FrameWork::HttpDownLoad {

struct DownloaderList::State {
    std::mutex _locker;
    bool TaskOver = false;
    bool disposed = false;
    // Disposed before it ended (torn down or let go of mid-list): reports it
    // had already posted are dropped when they come to run, since a worker
    // may post one just before the disposal and the main thread would run it
    // after the host that owned the list is gone.
    bool abandoned = false;
    std::deque<std::shared_ptr<DownloadInfo>> _waitDownloadList;
    // By URL (and byte range): two downloads of the same bytes at once are an error.
    std::map<std::string, std::shared_ptr<DownloadInfo>> _downloadingList;
    // Records not yet completed, whether queued, taken or in flight: the list
    // is done only when this reaches 0, never while a record is between the
    // queue and the running map.
    size_t unfinished = 0;
    std::shared_ptr<DownloadListCallback> _downloadCallback;
    std::shared_ptr<DownloadHandler> _downloadHandler;
    std::shared_ptr<IDownloadChecker> checker;
    std::string _taskName;
    int32_t _parallelNum = 1;
    // Main thread only.
    uint64_t _downloadSize = 0;
    uint64_t _downMaxValue = 0;

    // Under _locker: only the first end of a list reports.
    void TaskDoneLocked(bool state, const std::shared_ptr<State>& self) {
        if (TaskOver) return;
        TaskOver = true;
        if (disposed) return;
        OneThreadSynchronizationContext::Instance().Post([self, state] {
            std::lock_guard lock(self->_locker);
            if (self->abandoned) return;
            if (self->_downloadCallback) self->_downloadCallback->TaskCallback(state);
        });
    }
};

namespace {

using StatePtr = std::shared_ptr<DownloaderList::State>;

// A record's key among the running downloads: its URL and, when it has one,
// its byte range, since the members of a pack all share the pack's URL.
std::string RunningKey(const DownloadInfo& record) {
    if (!record.RequestRange) return record.Url;
    return fmt::format("{0} bytes={1}-{2}", record.Url, record.RequestRange->first,
                       record.RequestRange->second);
}

// Posts a file's reports to the list's steps on the main thread, unless the
// list has been disposed meanwhile.
class ListFileCallback : public IDownloadCallback {
public:
    explicit ListFileCallback(StatePtr state) : m_state(std::move(state)) {}

    void ProgressCallback(uint64_t downloadSize, uint64_t /*totalSize*/) override {
        std::lock_guard lock(m_state->_locker);
        if (m_state->disposed) return;
        OneThreadSynchronizationContext::Instance().Post([st = m_state, current = downloadSize] {
            st->_downMaxValue = std::max(st->_downMaxValue, st->_downloadSize + current);
            std::lock_guard inner(st->_locker);
            if (st->abandoned) return;
            if (st->_downloadCallback) st->_downloadCallback->ProgressCallback(st->_downMaxValue, 0);
        });
    }

    void DownloadStateCallback(bool state, const std::shared_ptr<DownloadInfo>& info) override {
        std::lock_guard lock(m_state->_locker);
        if (m_state->disposed) return;
        OneThreadSynchronizationContext::Instance().Post([st = m_state, state, info] {
            if (state && info) st->_downloadSize += info->ContentLength.load();
            std::lock_guard inner(st->_locker);
            if (st->abandoned) return;
            if (st->_downloadCallback) st->_downloadCallback->DownloadStateCallback(state, info);
        });
    }

private:
    StatePtr m_state;
};

bool DownloadFile(const StatePtr& st, const std::shared_ptr<DownloadInfo>& record) {
    auto callback = std::make_shared<ListFileCallback>(st);
    HttpFacade::DownloadFileAsync(record, callback, st->_downloadHandler, st->checker);
    return record->DownloadComplete();
}

void WorkerLoop(const StatePtr& st) {
    try {
        for (;;) {
            if (st->_downloadHandler->IsCancellationRequested()) throw OperationCanceledError();
            std::shared_ptr<DownloadInfo> record;
            {
                std::lock_guard lock(st->_locker);
                if (st->TaskOver || st->disposed) break;
                if (st->_waitDownloadList.empty()) break;
                record = std::move(st->_waitDownloadList.front());
                st->_waitDownloadList.pop_front();
                if (!record) throw std::invalid_argument("download list record is null.");
                if (!st->_downloadingList.emplace(RunningKey(*record), record).second)
                    throw std::runtime_error("download add running list failed: " + record->Url);
            }
            if (!DownloadFile(st, record))
                throw std::runtime_error("download single task failed: " + record->Url);
            std::lock_guard lock(st->_locker);
            if (st->_downloadingList.erase(RunningKey(*record)) == 0)
                throw std::runtime_error("try remove downloading task failed: " + record->Url);
            --st->unfinished;
        }
    } catch (const OperationCanceledError&) {
        LMDebuger::Log("task canceled.", LoggeTag::FRAMEWORK);
        std::lock_guard lock(st->_locker);
        st->TaskDoneLocked(false, st);
    } catch (const std::exception& e) {
        LMDebuger::LogError(fmt::format("{0}: {1}", DownloadWorker::CurrentName(), e.what()),
                            LoggeTag::FRAMEWORK);
        std::lock_guard lock(st->_locker);
        st->TaskDoneLocked(false, st);
    }
    std::lock_guard lock(st->_locker);
    if (st->unfinished == 0) st->TaskDoneLocked(true, st);
}

}  // namespace

DownloaderList::DownloaderList(std::vector<std::shared_ptr<DownloadInfo>> records,
                               std::shared_ptr<DownloadListCallback> callback,
                               std::shared_ptr<DownloadHandler> handle, int32_t parallelNum,
                               const std::string& taskName)
    : m_state(std::make_shared<State>()) {
    auto& st = *m_state;
    st.checker = std::make_shared<DownloadCheckAssetBundle>();
    st._downloadCallback = std::move(callback);
    // Without a handle of the caller's the list keeps one of its own, so that
    // its disposal can still stop the transfers under way.
    st._downloadHandler = handle ? std::move(handle) : std::make_shared<DownloadHandler>();
    if (parallelNum < 1) {
        LMDebuger::LogWarning(fmt::format("download list parallel limit {0} taken as 1", parallelNum),
                              LoggeTag::FRAMEWORK);
        parallelNum = 1;
    }
    st._parallelNum = parallelNum;
    st._taskName = taskName.empty() ? DefaultTaskName : taskName;
    for (auto& record : records) st._waitDownloadList.push_back(std::move(record));
    st.unfinished = st._waitDownloadList.size();
    if (st.unfinished == 0) {
        std::lock_guard lock(st._locker);
        st.TaskDoneLocked(true, m_state);
    }
}

DownloaderList::~DownloaderList() {
    Dispose();
}

void DownloaderList::ThreadHeartbeat() {
    _threadList.erase(std::remove_if(_threadList.begin(), _threadList.end(),
                                     [](const std::shared_ptr<DownloadWorker>& w) { return w->Finished(); }),
                      _threadList.end());
    size_t queued;
    {
        std::lock_guard lock(m_state->_locker);
        if (m_state->TaskOver || m_state->disposed) return;
        queued = m_state->_waitDownloadList.size();
    }
    const long count =
        static_cast<long>(std::min<size_t>(static_cast<size_t>(m_state->_parallelNum), queued)) -
        static_cast<long>(_threadList.size());
    for (long i = 0; i < count; ++i) {
        auto st = m_state;
        _threadList.push_back(std::make_shared<DownloadWorker>(fmt::format("{0} #{1}", st->_taskName, i),
                                                               [st] { WorkerLoop(st); }));
    }
}

bool DownloaderList::TaskOver() const {
    std::lock_guard lock(m_state->_locker);
    return m_state->TaskOver;
}

bool DownloaderList::Disposed() const {
    std::lock_guard lock(m_state->_locker);
    return m_state->disposed;
}

void DownloaderList::Dispose() {
    {
        std::lock_guard lock(m_state->_locker);
        if (m_state->disposed) return;
        m_state->disposed = true;
        m_state->abandoned = !m_state->TaskOver;
    }
    m_state->_downloadHandler->Cancel();
    m_state->_downloadHandler->Dispose();
    // The workers wake from the cancel and end on their own; the host joins them.
    for (auto& worker : _threadList) DownloadWorker::Retire(std::move(worker));
    _threadList.clear();
}

const std::shared_ptr<IDownloadChecker>& DownloaderList::CheckAssetBundle() const {
    return m_state->checker;
}

const std::string& DownloaderList::TaskName() const {
    return m_state->_taskName;
}

int32_t DownloaderList::ParallelNum() const {
    return m_state->_parallelNum;
}

std::vector<std::string> DownloaderList::WorkerNames() const {
    std::vector<std::string> names;
    for (const auto& worker : _threadList) names.push_back(worker->Name());
    return names;
}

}  // namespace FrameWork::HttpDownLoad
