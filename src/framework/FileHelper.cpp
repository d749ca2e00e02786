/*
 * Reads, writes, hashes and deletes files for the framework, using plain system calls where errors
 * and durability matter and std::filesystem for folders. Packaged files are read through
 * ActivityBridge, while downloaded ones have their paths built by PathTool and are then read or
 * replaced on disk. Failures are reported in different ways, which callers depend on: some methods
 * throw, the optional-returning readers give nullopt, and the asset writer and directory deletions
 * log and return.
 */
#include "framework/FileHelper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>

#include <fmt/format.h>
#include <openssl/evp.h>

#include "framework/LMDebuger.h"
#include "framework/PathTool.h"
#include "framework/ActivityBridge.h"

namespace fs = std::filesystem;

namespace FrameWork {

namespace {

// Owns one descriptor and closes it on every way out of the scope, exceptions included. A failed
// open is held as a negative number and not closed; copying is barred because two owners would
// close the same descriptor twice.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

struct DigestDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// Loops because write may take only part of the data: if 4 of 10 bytes are accepted, the next
// round sends the other 6. An interrupted call is repeated, and on any other error errno is left
// for the caller to report.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

// True for anything that exists and is not a directory. stat follows symbolic links, so a link
// counts as what it points to and a dangling one as missing.
bool FileHelper::FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Zero stands for a missing file or a directory as well as for an empty file.
int64_t FileHelper::fileSize(const std::string& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return 0;
    return static_cast<int64_t>(st.st_size);
}

// A missing file or a directory gives an empty text, while a file that exists but cannot be opened
// or read throws, so callers must handle both.
std::string FileHelper::md5file(const std::string& file) {
    if (!FileExists(file)) return {};
    auto fail = [](const std::string& message) -> std::runtime_error {
        return std::runtime_error("md5file() fail, error:" + message);
    };
    Fd in(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0) throw fail(std::strerror(errno));
    ::posix_fadvise(in.fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    std::unique_ptr<EVP_MD_CTX, DigestDeleter> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) throw fail("cannot start the digest");
    // Large reads keep the system-call cost small next to the hashing.
    constexpr size_t kChunk = 1 << 20;
    // On the heap, because a megabyte is a large share of a thread's stack.
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[kChunk]);
    for (;;) {
        ssize_t n = ::read(in.fd, buffer.get(), kChunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw fail(std::strerror(errno));
        }
        if (n == 0) break;
        EVP_DigestUpdate(ctx.get(), buffer.get(), static_cast<size_t>(n));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) throw fail("cannot finish the digest");
    static constexpr char kHex[] = "0123456789abcdef";
    // Two lower-case digits per byte, high half first: the 16 bytes of an MD5 become 32
    // characters, and a byte 0xAF becomes "af".
    std::string out(length * 2, '0');
    for (unsigned int i = 0; i < length; ++i) {
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 0xF];
    }
    return out;
}

std::string FileHelper::CreateFolder(const std::string& path, const std::string& folderName) {
    std::string folder = path + folderName;
    std::error_code ec;
    // The check ignores errors, but this create_directories overload throws, so a returned path is
    // a folder that was found or created. The two name parts are joined without adding a
    // separator.
    if (!fs::is_directory(folder, ec)) fs::create_directories(folder);
    return folder;
}

void FileHelper::CreateFile(const std::string& path, const std::string& name, const std::string& info) {
    // Append mode creates a missing file and keeps existing content, so each call adds info and a
    // line break at the end.
    std::ofstream out(path + name, std::ios::binary | std::ios::app);
    if (!out) throw std::runtime_error("Failed to open '" + path + name + "' for appending.");
    out << info << '\n';
    if (!out) throw std::runtime_error("Failed to write '" + path + name + "'.");
}

std::optional<std::vector<std::string>> FileHelper::LoadFile(const std::string& path,
                                                             const std::string& name) {
    // Cleared first because the reader also fails on a directory without any system call setting
    // errno; a value still zero afterwards is therefore reported as EISDIR.
    errno = 0;
    auto bytes = ReadPersistentFileBytes(path + name);
    if (!bytes) {
        int error = errno != 0 ? errno : EISDIR;
        LMDebuger::LogError("Failed to open '" + path + name + "': " + std::strerror(error) + ".");
        return std::nullopt;
    }
    // Lines end at "\n", "\r\n" or "\r"; a final line break starts no line.
    std::vector<std::string> lines;
    const std::string& text = *bytes;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        // Steps over "\r\n" as one break: in "a\r\nb" the break is at 1 and the next line starts
        // at 3. In "a\n\nb" the second break directly follows the first and yields an empty line.
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

std::string FileHelper::GetDirctoryAndFileNameWithOutExtension(const std::string& path) {
    auto slash = path.find_last_of('/');
    std::string directory;
    std::string name = path;
    if (slash != std::string::npos) {
        directory = path.substr(0, slash == 0 ? 1 : slash);
        name = path.substr(slash + 1);
    }
    // Only the last dot of the file name is cut, so "a.b/c" keeps its folder's dot and
    // "a/b.tar.gz" becomes "a/b.tar".
    auto dot = name.find_last_of('.');
    if (dot != std::string::npos) name.resize(dot);
    return directory + "/" + name;
}

std::optional<std::string> FileHelper::ReadStreamAssetFile(const std::string& filename) {
    if (buildType == ApkBuildType::GoolgePlay) return ActivityBridge::ReadObbStreamFile(filename);
    return ActivityBridge::ReadStreamFile(filename);
}

std::optional<std::string> FileHelper::ReadStreamAssetUpdateFile(const std::string& filename) {
    return ReadStreamAssetFile(PathTool::CombineAndroidLoadPath(filename));
}

// For callers that cannot go on without the file: the nullopt of ReadStreamAssetFile becomes an
// exception.
std::string FileHelper::ReadStreamAssetFileString(const std::string& filename) {
    auto bytes = ReadStreamAssetFile(filename);
    if (!bytes) throw std::runtime_error("Failed to read packaged file '" + filename + "': it is not there.");
    return std::move(*bytes);
}

std::optional<std::string> FileHelper::ReadPersistentFileBytes(const std::string& filePath) {
    Fd in(::open(filePath.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(in.fd, &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
    std::string out;
    // The size is only a hint to save reallocations. The loop reads until read returns 0, so a
    // file that grows meanwhile, or reports size 0 but has content, is still read to its end.
    if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(in.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            // A failure midway discards what was read, so callers do not mistake a partial file
            // for a whole one.
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}

std::optional<std::string> FileHelper::ReadPersistentAssetFile(const std::string& filename) {
    return ReadPersistentFileBytes(PathTool::CombineDownLoadPath(filename));
}

// Replaces the file in one step: the data goes to a temporary file beside the target, is flushed
// to disk and is then renamed over it. Readers see the old content or the new, not a half-written
// file. Errors are logged and not passed on, so a caller cannot tell from the return that the
// write failed.
void FileHelper::WritePersistentAssetFile(std::string_view data, const std::string& filename) {
    static std::atomic<unsigned> counter{0};
    std::string target;
    std::string temp;
    try {
        target = PathTool::CombineDownLoadPath(filename);
        // The process id and a running counter keep concurrent writers of one target apart, as in
        // "x.tmp123.0" and "x.tmp123.1". The same folder means the same file system, which rename
        // needs.
        temp = fmt::format("{}.tmp{}.{}", target, ::getpid(), counter.fetch_add(1));
        {
            Fd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
            if (out.fd < 0) throw std::runtime_error(std::strerror(errno));
            if (!WriteAll(out.fd, data) || ::fsync(out.fd) != 0)
                throw std::runtime_error(std::strerror(errno));
        }
        // Runs once the temporary file is complete and closed; if it throws, the handlers below
        // remove that file and the target stays as it was.
        if (WriteBeforeRename) WriteBeforeRename();
        if (::rename(temp.c_str(), target.c_str()) != 0) throw std::runtime_error(std::strerror(errno));
    } catch (const std::exception& e) {
        // temp is still empty when building the path itself failed, and then there is nothing to
        // remove.
        if (!temp.empty()) ::unlink(temp.c_str());
        LMDebuger::LogError(
            fmt::format("Failed to write '{}': {}.", target.empty() ? filename : target, e.what()),
            LoggeTag::FRAMEWORK);
    } catch (...) {
        if (!temp.empty()) ::unlink(temp.c_str());
        LMDebuger::LogError("Failed to write '" + filename + "'.", LoggeTag::FRAMEWORK);
    }
}

void FileHelper::DeleteFile(const std::string& filePath) {
    if (FileExists(filePath)) ::unlink(filePath.c_str());
}

void FileHelper::DeleteDirectory(const std::string& dir, bool recursive) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return;
    // Without recursive, only an empty directory can go; a filled one sets ec and is logged.
    if (recursive)
        fs::remove_all(dir, ec);
    else
        fs::remove(dir, ec);
    if (ec) LMDebuger::LogError("Delete directory failed：" + ec.message(), LoggeTag::FRAMEWORK);
}

void FileHelper::DeleteDir(const std::string& file) {
    try {
        std::error_code ec;
        if (!fs::is_directory(file, ec)) return;
        // Writable first, so a read-only file does not stop the removal.
        fs::permissions(file, fs::perms::owner_all, fs::perm_options::add);
        std::vector<fs::path> files;
        std::vector<fs::path> folders;
        // Entries are collected first, so that nothing is removed while the iterator is still
        // walking the directory.
        for (const auto& entry : fs::directory_iterator(file)) {
            // A link to a directory is listed with the files, so the link itself is removed and
            // the recursion does not enter the folder behind it.
            if (entry.is_directory() && !entry.is_symlink())
                folders.push_back(entry.path());
            else
                files.push_back(entry.path());
        }
        for (const auto& f : files) {
            // A failed permission change is ignored through ec; the remove after it throws if the
            // file really cannot go, which ends the work on this level.
            fs::permissions(f, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
            fs::remove(f);
            LMDebuger::Log(f.string(), LoggeTag::FRAMEWORK);
        }
        // Subfolders go before their parent, which must be empty to be removed. Each nested call
        // logs its own failure and returns, so the remaining subfolders are still tried and the
        // removal of this folder then fails and is logged.
        for (const auto& d : folders) DeleteDir(d.string());
        fs::remove(file);
        LMDebuger::Log(file, LoggeTag::FRAMEWORK);
    } catch (const std::exception& e) {
        LMDebuger::Log(e.what(), LoggeTag::FRAMEWORK);
    }
}

int32_t FileHelper::GetFreeDiskSpace() {
    // Divides by 1024 and drops the fraction toward zero, so 1536 gives 1. The bounds are compared
    // in float before the cast because converting an out-of-range float to an integer is
    // undefined.
    float kib = static_cast<float>(ActivityBridge::GetFreeDiskSpace()) / 1024.0f;
    // A figure beyond what int32 holds saturates rather than wrapping.
    if (kib >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (kib <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(std::trunc(kib));
}

}  // namespace FrameWork
