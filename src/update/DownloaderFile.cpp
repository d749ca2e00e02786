/*
 * Turns one HTTP response into a checked file. InternalDownload resets the count and lets the
 * checker skip the transfer; otherwise WriteBody pulls chunks from the client, hands them to
 * TemporaryFile and reports progress. The order after the last chunk matters: Close flushes what
 * is still pending, then come the error, size and MD5 checks, and the move to the target is last.
 * Clean-up is split: TemporaryFile removes its own file, and InternalDownload removes the target
 * after a failure or an exception.
 */
#include "update/DownloaderFile.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <openssl/evp.h>

#include "framework/FileHelper.h"
#include "framework/LMDebuger.h"
#include "update/DownloadConfig.h"
#include "update/DownloadHandler.h"
#include "update/DownloadHost.h"
#include "update/DownloadInfoFile.h"
#include "update/HttpPullClient.h"
#include "update/IDownloadCallback.h"
#include "update/IDownloadChecker.h"
#include "update/OperationCanceledError.h"

namespace FrameWork::HttpDownLoad {

namespace fs = std::filesystem;

namespace {

struct DigestDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// Removes the temporary file on every way out except a completed move. The
// body's small chunks are gathered into large writes (one system call per
// chunk costs more than the copy) and hashed as they go in, so the MD5 check
// does not read the whole file back.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path) : m_path(std::move(path)) {
        m_pending.reserve(kWriteSize);
        if (!m_digest || EVP_DigestInit_ex(m_digest.get(), EVP_md5(), nullptr) != 1)
            throw std::runtime_error("cannot start the MD5 digest of " + m_path);
    }
    ~TemporaryFile() {
        if (m_fd >= 0) ::close(m_fd);
        if (!m_kept) {
            std::error_code ec;
            fs::remove(m_path, ec);
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Kept apart from the constructor: once the object is built, a throw from here or later still
    // runs the destructor.
    void Create() {
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (m_fd < 0) throw std::system_error(errno, std::generic_category(), "create " + m_path);
    }
    // False when the file refuses the bytes (disk full, size limit, I/O error);
    // a refusal may show at a later Write or at Close.
    bool Write(const char* data, size_t size) {
        EVP_DigestUpdate(m_digest.get(), data, size);
        // Pending bytes go out first, which keeps the file in order. With 200 KiB pending, a chunk
        // of 100 KiB exceeds 256 KiB, so the 200 are written and the 100 become the new pending
        // data. A chunk of 256 KiB or more finds nothing pending by the next line and is written
        // directly.
        if (m_pending.size() + size > kWriteSize && !Flush()) return false;
        if (size >= kWriteSize) return WriteOut(data, size);
        m_pending.insert(m_pending.end(), data, data + size);
        return true;
    }
    // Some file systems report a failed write only at close.
    bool Close() {
        const bool flushed = Flush();
        const int fd = m_fd;
        // Cleared before the close, so the destructor does not close the same descriptor again.
        m_fd = -1;
        if (::close(fd) != 0) {
            m_error = errno;
            return false;
        }
        return flushed;
    }
    // The MD5 of every byte written, as lower-case hex.
    std::string Md5Hex() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        // Finishing ends the digest, so this can be called once, after the last Write.
        if (EVP_DigestFinal_ex(m_digest.get(), digest, &length) != 1)
            throw std::runtime_error("cannot finish the MD5 digest of " + m_path);
        // Two digits per byte, with a leading zero where needed: byte 10 gives "0a", and the 16
        // bytes of an MD5 give 32 digits.
        return fmt::format("{:02x}", fmt::join(digest, digest + length, ""));
    }
    void MoveTo(const std::string& target) {
        fs::rename(m_path, target);
        // Set after the rename, so if that throws the destructor still removes the temporary file.
        m_kept = true;
    }
    const std::string& Path() const { return m_path; }
    int Error() const { return m_error; }

private:
    static constexpr size_t kWriteSize = 256 * 1024;

    bool Flush() {
        if (m_pending.empty()) return true;
        const bool ok = WriteOut(m_pending.data(), m_pending.size());
        m_pending.clear();
        return ok;
    }
    bool WriteOut(const char* data, size_t size) {
        // After an error nothing more is written, so no later chunk can land behind a gap.
        if (m_error != 0) return false;
        while (size > 0) {
            const ssize_t n = ::write(m_fd, data, size);
            if (n < 0) {
                if (errno == EINTR) continue;
                m_error = errno;
                return false;
            }
            // write may take fewer bytes than offered: if it takes 60 of 100, the loop goes on
            // with the remaining 40.
            data += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }

    std::string m_path;
    std::vector<char> m_pending;
    std::unique_ptr<EVP_MD_CTX, DigestDeleter> m_digest{EVP_MD_CTX_new()};
    int m_fd = -1;
    int m_error = 0;
    bool m_kept = false;
};

void RemoveIfPresent(const std::string& path) {
    // The error code overload does not throw on a file-system error, so this clean-up does not
    // replace the failure being handled.
    std::error_code ec;
    fs::remove(path, ec);
}

}  // namespace

void DownloaderFile::ReportProgress(uint64_t downloaded) {
    // Stored before the callback runs, so the count holds even if the callback throws.
    DownloadInfo->DownloadedLength = downloaded;
    if (DownloadCallback) DownloadCallback->ProgressCallback(downloaded, DownloadInfo->ContentLength.load());
}

DownloadState DownloaderFile::InternalDownload(HttpPullClient& body) {
    // WriteBody adds each chunk to the stored count; bytes left over from an earlier attempt would
    // make the size check fail.
    ReportProgress(0);
    if (DownloadChecker && DownloadChecker->CheckFileCompleted(DownloadInfo.get())) {
        // Reporting the full length makes the two lengths equal, which Download requires besides
        // the returned state.
        ReportProgress(DownloadInfo->ContentLength.load());
        return DownloadState::DownloadComplete;
    }
    auto* info = dynamic_cast<DownloadInfoFile*>(DownloadInfo.get());
    if (!info) throw std::invalid_argument("download file info is null.");
    if (!info->FilePath) throw std::invalid_argument("download file path is null: " + info->ToString());
    std::string target = *info->FilePath;
    std::replace(target.begin(), target.end(), '\\', '/');

    DownloadState result;
    try {
        result = WriteBody(body, target);
    } catch (...) {
        // WriteBody's TemporaryFile is already destroyed here, so just the target is left to
        // remove.
        RemoveIfPresent(target);
        throw;
    }
    if (result != DownloadState::DownloadComplete) RemoveIfPresent(target);
    return result;
}

DownloadState DownloaderFile::WriteBody(HttpPullClient& body, const std::string& target) {
    auto* info = static_cast<DownloadInfoFile*>(DownloadInfo.get());
    const fs::path targetPath(target);
    if (targetPath.has_parent_path()) fs::create_directories(targetPath.parent_path());
    // The old target goes before the transfer starts, so a file from an earlier run cannot pass
    // for the new one. A missing file is no error here.
    fs::remove(targetPath);

    TemporaryFile file(TemporaryPathOf(target));
    file.Create();
    // A setting of 0 or less becomes 1; a negative one would otherwise turn into a huge size.
    std::vector<char> buffer(static_cast<size_t>(std::max(1, DownloadConfig::BufferSize.load())));
    bool writeFailed = false;
    for (;;) {
        const size_t n = body.Read(buffer.data(), buffer.size());
        if (n == 0) break;
        // Checked after the read, so a chunk that arrives after a cancel is not written.
        ThrowIfCanceled();
        if (!file.Write(buffer.data(), n)) {
            writeFailed = true;
            break;
        }
        // An exception from the progress callback must not end the transfer.
        try {
            ReportProgress(DownloadInfo->DownloadedLength.load() + n);
        } catch (...) {
        }
        DownloadHost::ReceiveReporter(static_cast<int32_t>(n));
        if (DownloadHandler) DownloadHandler->WaitOne();
        DownloadHost::RestrictSpeed();
    }
    // Also needed after a failed write, to release the descriptor.
    if (!file.Close()) writeFailed = true;
    if (writeFailed) {
        LMDebuger::LogError("download write failed (" +
                                std::error_code(file.Error(), std::generic_category()).message() +
                                "): " + info->ToString(),
                            LoggeTag::FRAMEWORK);
        return DownloadState::DownloadFailed;
    }
    // Size first: a short body is not worth hashing and must not reach the target.
    if (!DownloadInfo->DownloadComplete()) return DownloadState::DownloadFailed;
    const std::string digest = file.Md5Hex();
    // A record without an MD5 fails here, however good the body is.
    if (!info->MD5 || digest != *info->MD5) {
        LMDebuger::LogWarning("download MD5 mismatch (" + digest + "): " + info->ToString(),
                              LoggeTag::FRAMEWORK);
        // The sizes already matched. Without the reset a 500-byte record would still show 500 of
        // 500, and DownloadComplete, which the download list asks, would be true with no file in
        // place.
        ReportProgress(0);
        return DownloadState::DownloadFailed;
    }
    file.MoveTo(target);
    return DownloadState::DownloadComplete;
}

}  // namespace FrameWork::HttpDownLoad
