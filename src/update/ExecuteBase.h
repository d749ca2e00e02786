#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "update/ExecuteHandler.h"

namespace FrameWork {

// A repair of the device's content run on a named worker thread, retried
// when it fails: up to eleven runs, a second apart, each reporting its
// failure through the handler, and one more failure report after the last.
// Both repairs walk a folder tree in two parallel phases (collect the
// files, then delete those that go) and never follow a symbolic link: a
// link is a file of its folder and only the link itself is deleted.
// Held through shared ownership; each Execute runs independently.
class ExecuteBase : public std::enable_shared_from_this<ExecuteBase> {
public:
    static constexpr int kMaxRuns = 11;
    static constexpr std::chrono::milliseconds kRetryInterval{1000};
    static constexpr int kParallel = 16;
    static constexpr float kCollectShare = 0.3f;
    static constexpr float kDeleteShare = 0.6f;

    explicit ExecuteBase(std::shared_ptr<ExecuteHandler> handler) : m_handler(std::move(handler)) {}
    virtual ~ExecuteBase() = default;
    ExecuteBase(const ExecuteBase&) = delete;
    ExecuteBase& operator=(const ExecuteBase&) = delete;

    const std::shared_ptr<ExecuteHandler>& Handler() const { return m_handler; }
    // Starts "Repair Worker: <class name>" running the retry loop; returns
    // at once.
    void Execute();
    virtual const char* ClassName() const = 0;

    // Runs `action` on every item, at most `parallelNum` at a time. The
    // first error stops new items from starting, is logged, and answers
    // false.
    template <class T, class F>
    static bool ParallelExecute(const std::vector<T>& items, F action, int parallelNum);
    [[noreturn]] static void ThrowException(const std::string& message);

    // Test seam: runs before each file is deleted; throwing from it makes
    // the deletion fail.
    static inline std::function<void(const std::string& path)> BeforeDelete;

protected:
    virtual void OnExecute() = 0;

    // The two phases over `root`. Every folder below it (links not
    // entered), then `root` itself; the files directly in each; then
    // `removeOne` on each file, with its count and progress before it when
    // `countFirst`, after it otherwise. A failed phase reports false and
    // raises `failure`.
    void CollectAndDelete(const std::filesystem::path& root, const std::string& failure, bool countFirst,
                          const std::function<void(const std::filesystem::path&)>& removeOne);
    // Deletes `file` (the link itself for a link) when it is there.
    static void DeleteFile(const std::filesystem::path& file);
    // The full share, then the result true.
    void ReportFinished();

private:
    static void LogParallelError(const std::exception_ptr& error);

    std::shared_ptr<ExecuteHandler> m_handler;
};

template <class T, class F>
bool ExecuteBase::ParallelExecute(const std::vector<T>& items, F action, int parallelNum) {
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::exception_ptr error;
    auto body = [&] {
        for (;;) {
            if (stop.load(std::memory_order_acquire)) return;
            const size_t index = next.fetch_add(1, std::memory_order_relaxed);
            if (index >= items.size()) return;
            try {
                action(items[index]);
            } catch (...) {
                std::lock_guard guard(lock);
                if (!error) error = std::current_exception();
                stop.store(true, std::memory_order_release);
            }
        }
    };
    const size_t threads =
        std::min<size_t>(items.size(), parallelNum > 0 ? static_cast<size_t>(parallelNum) : 1);
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (size_t i = 0; i < threads; ++i) pool.emplace_back(body);
    for (auto& t : pool) t.join();
    if (!error) return true;
    LogParallelError(error);
    return false;
}

}  // namespace FrameWork
