/*
 * Runs named threads for download lists and collects those whose list has let go of them. Retired
 * workers wait in one process-wide pool, guarded by its lock, until ReapRetired takes the finished
 * ones or JoinRetired takes them all. Both move workers out under the lock and join after
 * releasing it, so a slow join does not hold up Retire.
 */
#include "update/DownloadWorker.h"

#include <mutex>
#include <vector>

#include <pthread.h>

namespace FrameWork::HttpDownLoad {

namespace {

thread_local std::string t_workerName;

struct Retired {
    std::mutex lock;
    std::vector<std::shared_ptr<DownloadWorker>> workers;
};

Retired& RetiredWorkers() {
    static Retired* retired = new Retired();  // outlives every static that might still retire
    return *retired;
}

}  // namespace

DownloadWorker::DownloadWorker(std::string name, std::function<void()> body) : m_name(std::move(name)) {
    m_thread = std::thread([this, body = std::move(body)] {
        t_workerName = m_name;
        // A longer name makes the call fail instead of being shortened, so "download list #12" is
        // passed as "download list #".
        pthread_setname_np(pthread_self(), m_name.substr(0, 15).c_str());
        // An exception leaving a thread's function would end the process through std::terminate.
        try {
            body();
        } catch (...) {
        }
        m_finished.store(true, std::memory_order_release);
    });
}

DownloadWorker::~DownloadWorker() {
    if (!m_thread.joinable()) return;
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

void DownloadWorker::Join() {
    // A worker that calls this on itself returns at once, since a thread cannot join itself.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

const std::string& DownloadWorker::CurrentName() {
    return t_workerName;
}

void DownloadWorker::Retire(std::shared_ptr<DownloadWorker> worker) {
    if (!worker) return;
    auto& retired = RetiredWorkers();
    std::lock_guard lock(retired.lock);
    retired.workers.push_back(std::move(worker));
}

void DownloadWorker::ReapRetired() {
    std::vector<std::shared_ptr<DownloadWorker>> ended;
    {
        auto& retired = RetiredWorkers();
        std::lock_guard lock(retired.lock);
        auto& all = retired.workers;
        for (auto it = all.begin(); it != all.end();) {
            if ((*it)->Finished()) {
                ended.push_back(std::move(*it));
                it = all.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& worker : ended) worker->Join();
}

void DownloadWorker::JoinRetired() {
    std::vector<std::shared_ptr<DownloadWorker>> all;
    {
        auto& retired = RetiredWorkers();
        std::lock_guard lock(retired.lock);
        // Workers retired after this swap are left for a later call.
        all.swap(retired.workers);
    }
    for (auto& worker : all) worker->Join();
}

size_t DownloadWorker::RetiredCount() {
    auto& retired = RetiredWorkers();
    std::lock_guard lock(retired.lock);
    return retired.workers.size();
}

}  // namespace FrameWork::HttpDownLoad
