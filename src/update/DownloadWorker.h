#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace FrameWork::HttpDownLoad {

// One named worker thread of a download list. The full name stays on the
// worker for logs and tests (a Linux thread name holds only 15 bytes). A
// list that lets go of its workers retires them here; the download host
// joins the retired ones as they end, and all of them at its teardown.
class DownloadWorker {
public:
    DownloadWorker(std::string name, std::function<void()> body);
    ~DownloadWorker();
    DownloadWorker(const DownloadWorker&) = delete;
    DownloadWorker& operator=(const DownloadWorker&) = delete;

    const std::string& Name() const { return m_name; }
    bool Finished() const { return m_finished.load(std::memory_order_acquire); }
    void Join();

    // The full name of the worker running the caller; empty elsewhere.
    static const std::string& CurrentName();

    static void Retire(std::shared_ptr<DownloadWorker> worker);
    // Joins the retired workers that have ended.
    static void ReapRetired();
    // Joins every retired worker.
    static void JoinRetired();
    static size_t RetiredCount();

private:
    std::string m_name;
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};

}  // namespace FrameWork::HttpDownLoad
