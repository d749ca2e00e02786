/*
 * Replaces a file as a whole and creates the folder it needs. WriteAtomic does not create that
 * folder, so CreateParentFolder comes first where it may be missing. Failures end in a
 * std::runtime_error naming the wanted path, not the temporary one.
 */
#include "content/ContentFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <fmt/format.h>

namespace FrameWork {

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
    throw std::runtime_error(fmt::format("Failed to write '{}': {}.", path, reason));
}

}  // namespace

void ContentFile::CreateParentFolder(const std::string& path) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (parent.empty()) return;
    std::error_code ec;
    // An error here counts as "not a folder"; create_directories then reports the reason.
    if (std::filesystem::is_directory(parent, ec)) return;
    std::filesystem::create_directories(parent, ec);
    if (ec)
        throw std::runtime_error(
            fmt::format("Failed to create folder '{}': {}.", parent.string(), ec.message()));
}

void ContentFile::WriteAtomic(const std::string& path, std::string_view bytes) {
    static std::atomic<unsigned> counter{0};
    // Process id plus counter keep concurrent writers apart: "a.bin" becomes "a.bin.tmp412.0",
    // then "a.bin.tmp412.1".
    const std::string temp = fmt::format("{}.tmp{}.{}", path, ::getpid(), counter.fetch_add(1));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) Fail(path, std::strerror(errno));
    try {
        std::string_view rest = bytes;
        while (!rest.empty()) {
            ssize_t n = ::write(fd, rest.data(), rest.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                Fail(path, std::strerror(errno));
            }
            // A write may take only part: 6 of 10 bytes leaves 4 for the next round.
            rest.remove_prefix(static_cast<size_t>(n));
        }
        if (::fsync(fd) != 0) Fail(path, std::strerror(errno));
        int closed = ::close(fd);
        // Cleared before the check, so the handler below never closes the descriptor twice.
        fd = -1;
        if (closed != 0) Fail(path, std::strerror(errno));
        if (BeforeRename) BeforeRename(path);
        if (::rename(temp.c_str(), path.c_str()) != 0) Fail(path, std::strerror(errno));
    } catch (...) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
}

}  // namespace FrameWork
