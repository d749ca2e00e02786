/*
 * Runs an extraction on a worker thread and brings its outcome back to the main thread. RunUnZip
 * stores the paths and starts a worker; Work writes the entries, checks the main package and
 * leaves its results in the shared Run; OnUpdate turns those into callbacks. Counters and flags
 * are atomics, while the message and paths are guarded by the lock. No callback is made from Work,
 * so script functions run only where OnUpdate is called.
 */
#include "update/UnZipThread.h"

#include <array>
#include <filesystem>
#include <exception>

#include <fmt/format.h>

#include "content/AssetBundleRouting.h"
#include "content/AssetBundleVersionInfo.h"
#include "framework/ExceptionText.h"
#include "framework/LMDebuger.h"
#include "update/ZipArchive.h"

namespace FrameWork {

namespace {

constexpr size_t kCopyBuffer = 4096;

// A script callback's error must not stop the other reports of the frame.
template <class F>
void Guarded(F&& call) {
    try {
        call();
    } catch (...) {
        LMDebuger::LogError(fmt::format("UnZipThread callback failed: {}", CurrentExceptionText()),
                            LoggeTag::FRAMEWORK);
    }
}

}  // namespace

UnZipThread::UnZipThread() : m_run(std::make_shared<Run>()) {}

UnZipThread::~UnZipThread() {
    // The stop must be raised before joining, or destruction would wait for the whole archive to
    // be written.
    m_run->stop.store(true, std::memory_order_relaxed);
    for (auto& worker : m_workers)
        if (worker.thread.joinable()) worker.thread.join();
}

void UnZipThread::OnCreate() {
    ZipArchive::Utf8Names.store(true, std::memory_order_relaxed);
}

void UnZipThread::RunUnZip(const std::string& _FilePath, const std::string& _OutPath) {
    {
        // The stored paths serve UnZipThreadWork and the getters. The worker captures its own
        // copies, so a later call cannot change the paths of a run under way.
        std::lock_guard guard(m_run->lock);
        m_run->filePath = _FilePath;
        m_run->outPath = _OutPath;
    }
    // Finished workers are joined here, so repeated runs keep no threads.
    std::erase_if(m_workers, [](Worker& w) {
        // The worker raises this flag as its last act, so the join below has next to nothing to
        // wait for and does not stall the main thread.
        if (!w.ended->load(std::memory_order_acquire)) return false;
        w.thread.join();
        return true;
    });
    auto ended = std::make_shared<std::atomic<bool>>(false);
    m_workers.push_back({std::thread([run = m_run, ended, _FilePath, _OutPath] {
                             try {
                                 Work(*run, _FilePath, _OutPath);
                             } catch (...) {
                                 // Work reports everything it can; this only keeps the
                                 // component from reporting progress forever.
                                 run->running.store(false, std::memory_order_release);
                                 run->failed.store(true, std::memory_order_release);
                             }
                             ended->store(true, std::memory_order_release);
                         }),
                         ended});
}

void UnZipThread::UnZipThreadWork() {
    std::string filePath, outPath;
    {
        // The paths are copied out and the lock released before Work is called: Work takes the
        // same non-recursive mutex to store its message and would otherwise deadlock.
        std::lock_guard guard(m_run->lock);
        filePath = m_run->filePath;
        outPath = m_run->outPath;
    }
    Work(*m_run, filePath, outPath);
}

void UnZipThread::Work(Run& run, const std::string& filePath, const std::string& outPath) {
    std::array<char, kCopyBuffer> buffer{};
    int errors = 0;
    std::string messages;
    bool broken = false;
    try {
        ZipArchive archive(filePath);
        // The target itself may be new; what lies below it is made entry by entry.
        std::filesystem::create_directories(outPath);
        for (int64_t i = 0; i < archive.EntryCount(); ++i) {
            // Throwing here leaves the loop for the outer catch, so a stopped run counts as
            // broken, skips the bundle check and ends as failed.
            if (run.stop.load(std::memory_order_relaxed)) throw ZipError("the extraction was stopped");
            // The inner try confines a failure to its entry: the message is kept, the error
            // counted, and the loop goes on to the next one.
            try {
                if (archive.Extract(i, outPath, buffer, &run.stop))
                    run.count.fetch_add(1, std::memory_order_release);
            } catch (const std::exception& e) {
                messages.append(e.what()).append("\n");
                ++errors;
            }
        }
    } catch (const std::exception& e) {
        // The archive itself is unusable: the run ends as a failure.
        messages.append(e.what()).append("\n");
        broken = true;
    }
    // Stays false when the archive was unusable, when there is no main version data and when the
    // check throws, so all of these end as failed. Entry errors alone do not decide the outcome.
    bool correct = false;
    if (!broken) {
        try {
            auto main = AssetBundleRouting::Instance().MainVersionInfo();
            correct = main && main->CheckResourceCorrect();
            if (!main) messages.append("no main version data to check the extraction against\n");
        } catch (const std::exception& e) {
            messages.append(e.what()).append("\n");
        }
    }
    {
        // Two failed entries give "Error File Count:2" followed by their messages. The text is
        // appended, so the messages of earlier runs stay in front of it.
        std::lock_guard guard(run.lock);
        if (errors > 0) messages = fmt::format("Error File Count:{0}\n", errors) + messages;
        run.message += messages;
    }
    // The order matters: the message is stored first, then running is cleared, then the outcome is
    // raised. The release stores let a callback that reacts to the outcome find the complete
    // message and this run no longer marked as running.
    run.running.store(false, std::memory_order_release);
    (correct ? run.finished : run.failed).store(true, std::memory_order_release);
}

uint32_t UnZipThread::GetFileCount(const std::string& FilePath) {
    try {
        return static_cast<uint32_t>(ZipArchive::CountFiles(FilePath));
    } catch (...) {
        return 0;
    }
}

std::string UnZipThread::ErrorMsg() const {
    std::lock_guard guard(m_run->lock);
    return m_run->message;
}

std::string UnZipThread::FilePath() const {
    std::lock_guard guard(m_run->lock);
    return m_run->filePath;
}

std::string UnZipThread::OutPath() const {
    std::lock_guard guard(m_run->lock);
    return m_run->outPath;
}

void UnZipThread::OnUpdate() {
    if (m_run->running.load(std::memory_order_acquire)) Guarded([&] { ReportProgress(UnZipFileCount()); });
    // The exchange takes the flag down as it reads it, so one raised outcome is reported once and
    // not again on the next frame. Progress may still be reported earlier in the same frame.
    if (m_run->failed.exchange(false, std::memory_order_acq_rel)) Guarded([&] { ReportFailed(); });
    if (m_run->finished.exchange(false, std::memory_order_acq_rel)) Guarded([&] { ReportDone(); });
}

}  // namespace FrameWork
