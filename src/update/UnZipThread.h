#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/Component.h"
#include "update/UnZipReporter.h"

namespace FrameWork {

// Extracts one archive into a folder on a worker thread and reports, from
// its per-frame notice, progress, completion or failure to native callbacks
// and then to Lua functions. Success means the main package's bundles are
// all intact afterwards, not that every entry was written: entries that
// fail (refused names, folder entries, write errors) are counted in
// ErrorMsg() and the extraction goes on.
class UnZipThread : public host::Component, public UnZipReporter<std::function<void()>> {
public:
    UnZipThread();
    ~UnZipThread() override;

    uint32_t UnZipFileCount() const { return m_run->count.load(std::memory_order_acquire); }

    // Starts a worker over the archive; returns at once.
    void RunUnZip(const std::string& _FilePath, const std::string& _OutPath);
    // The extraction itself, on the calling thread, over the paths of the
    // last RunUnZip.
    void UnZipThreadWork();
    // File entries of the archive; 0 when it is missing or unreadable.
    static uint32_t GetFileCount(const std::string& FilePath);
    void Resest() { m_run->count.store(0, std::memory_order_release); }
    std::string ErrorMsg() const;

    bool ThreadRunFlag() const { return m_run->running.load(std::memory_order_acquire); }
    std::string FilePath() const;
    std::string OutPath() const;

    void OnCreate() override;
    void OnUpdate() override;

private:
    // What the workers and the main thread share. Workers hold it, so a
    // component destroyed mid-run leaves them nothing dangling.
    struct Run {
        std::atomic<uint32_t> count{0};
        std::atomic<bool> running{true};
        std::atomic<bool> failed{false};
        std::atomic<bool> finished{false};
        std::atomic<bool> stop{false};
        mutable std::mutex lock;
        std::string message;
        std::string filePath;
        std::string outPath;
    };
    static void Work(Run& run, const std::string& filePath, const std::string& outPath);

    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };

    std::shared_ptr<Run> m_run;
    std::vector<Worker> m_workers;
};

}  // namespace FrameWork
