/*
 * Runs a repair on its own worker thread with a bounded retry loop, and gives repairs a shared way
 * to empty a folder tree. Execute calls OnExecute until a run returns without an exception.
 * CollectAndDelete, for use within a run, gathers the files folder by folder and then removes
 * them, both on parallel threads. A failed phase reports false through the handler and throws, and
 * that exception is what makes the loop try again.
 */
#include "update/ExecuteBase.h"

#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "framework/ExceptionText.h"
#include "framework/LMDebuger.h"
#include "update/DownloadWorker.h"
#include "update/OneThreadSynchronizationContext.h"

namespace FrameWork {

namespace fs = std::filesystem;
using HttpDownLoad::DownloadWorker;
using HttpDownLoad::OneThreadSynchronizationContext;

void ExecuteBase::Execute() {
    // The worker's copy of this pointer keeps the repair alive through all retries; the object
    // must already be held by a shared_ptr, or shared_from_this throws.
    auto self = shared_from_this();
    auto worker =
        std::make_shared<DownloadWorker>(fmt::format("Repair Worker: {}", ClassName()), [self]() mutable {
            for (int attempt = 0;; ++attempt) {
                try {
                    self->OnExecute();
                    break;
                } catch (...) {
                    LMDebuger::LogError(fmt::format("repair worker {0}-{1} execute with exception: {2}",
                                                    self->ClassName(), attempt, CurrentExceptionText()),
                                        LoggeTag::FRAMEWORK);
                }
                // Attempts count from 0, so with kMaxRuns at 11 the run with attempt 10 is the
                // last and no pause follows it.
                if (attempt == kMaxRuns - 1) {
                    self->m_handler->ReportResult(false);
                    break;
                }
                std::this_thread::sleep_for(kRetryInterval);
            }
            // The handler's callbacks may hold script functions, which only the
            // main thread may let go of.
            OneThreadSynchronizationContext::Instance().Post([held = std::move(self)] {});
        });
    DownloadWorker::Retire(std::move(worker));
}

void ExecuteBase::ThrowException(const std::string& message) {
    throw std::logic_error(message);
}

void ExecuteBase::LogParallelError(const std::exception_ptr& error) {
    LMDebuger::LogException(error);
}

void ExecuteBase::CollectAndDelete(const fs::path& root, const std::string& failure, bool countFirst,
                                   const std::function<void(const fs::path&)>& removeOne) {
    std::vector<fs::path> folders;
    // The root is the device's own folder and may itself be a link; below
    // it nothing is followed.
    std::error_code ec;
    // A missing root leaves the folder list empty, both phases then have nothing to do, and the
    // method ends without an error.
    if (fs::is_directory(root, ec)) {
        // The default walk does not enter linked folders; a link to a
        // folder is listed below as a file of its folder.
        for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
            if (it->symlink_status().type() == fs::file_type::directory) folders.push_back(it->path());
        folders.push_back(root);
    }

    std::vector<fs::path> files;
    std::mutex filesLock;
    std::atomic<size_t> collected{0};
    const float folderCount = static_cast<float>(folders.size());
    const bool listed = ParallelExecute(
        folders,
        [&](const fs::path& folder) {
            std::vector<fs::path> found;
            for (const auto& entry : fs::directory_iterator(folder))
                if (entry.symlink_status().type() != fs::file_type::directory) found.push_back(entry.path());
            // Folders are read outside the lock; it is then kept until the progress is posted, so
            // these reports go out in rising order.
            std::lock_guard guard(filesLock);
            files.insert(files.end(), found.begin(), found.end());
            const size_t n = collected.fetch_add(1, std::memory_order_acq_rel) + 1;
            m_handler->ReportProgress(kCollectShare * static_cast<float>(n) / folderCount);
        },
        kParallel);
    if (!listed) {
        m_handler->ReportResult(false);
        ThrowException(failure);
    }

    // Marked only once the collecting threads have joined, since their reports add to the marked
    // share. From a share of 0, the fifth of 10 files then posts 0.3 + 0.6 * 5 / 10 = 0.6.
    m_handler->MarkRatio(kCollectShare);
    std::atomic<size_t> deleted{0};
    const float fileCount = static_cast<float>(files.size());
    auto count = [&] {
        const size_t n = deleted.fetch_add(1, std::memory_order_acq_rel) + 1;
        m_handler->ReportProgress(kDeleteShare * static_cast<float>(n) / fileCount);
    };
    const bool removed = ParallelExecute(
        files,
        [&](const fs::path& file) {
            if (countFirst) count();
            removeOne(file);
            if (!countFirst) count();
        },
        kParallel);
    if (!removed) {
        m_handler->ReportResult(false);
        ThrowException(failure);
    }
}

void ExecuteBase::DeleteFile(const fs::path& file) {
    if (BeforeDelete) BeforeDelete(file.string());
    // ENOENT counts as success: the file is gone either way.
    if (::unlink(file.c_str()) != 0 && errno != ENOENT)
        throw std::system_error(errno, std::generic_category(), "cannot delete '" + file.string() + "'");
}

void ExecuteBase::ReportFinished() {
    // A ratio of 0 adds nothing, so the value posted is the marked share as it stands.
    m_handler->ReportProgress(0.0f);
    m_handler->ReportResult(true);
}

}  // namespace FrameWork
