#pragma once
#include <atomic>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

struct zip;

namespace FrameWork {

// A read or write failure of one archive or one of its entries.
class ZipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An archive opened for reading, and the one safe way of writing its
// entries below a target folder. Archives come from the network, so an
// entry's name decides nothing about where bytes go beyond a relative place
// inside the target: absolute names, "..", backslashes and NULs are refused,
// no symbolic link on the way is followed, and each file is written under a
// temporary name in its folder and renamed into place only once all its
// bytes arrived and matched the recorded size and checksum, so a failed
// entry never leaves a partial file that a size check could take for whole.
class ZipArchive {
public:
    // Raises ZipError when the archive cannot be opened.
    explicit ZipArchive(const std::string& path);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    int64_t EntryCount() const { return m_count; }
    // The stored name of entry `index`; raises ZipError when it cannot be
    // read or holds a NUL.
    std::string EntryName(int64_t index) const;
    static bool IsDirectoryName(const std::string& name) { return !name.empty() && name.back() == '/'; }

    // Writes entry `index` into `root`, reading through `buffer`. False when
    // the entry has an empty name (skipped); raises ZipError or
    // UnsafePathError when it cannot be written, leaving nothing of it
    // behind. A directory entry gets its folder and then fails: it is not a
    // file. `stop`, when given, ends the copy early (with an error).
    bool Extract(int64_t index, const std::string& root, std::span<char> buffer,
                 const std::atomic<bool>* stop = nullptr) const;

    // File entries (directory entries not counted); raises ZipError.
    static int64_t CountFiles(const std::string& path);

    // Names are taken as UTF-8 bytes rather than guessed; set once the
    // extraction component exists and kept for the process.
    static inline std::atomic<bool> Utf8Names{false};

private:
    std::string ErrorText() const;
    // Which central-directory entries store a NUL in their name. The reader
    // turns such bytes into spaces, which would hide a name cut short on
    // purpose; the stored names are therefore looked at once, here.
    static std::vector<bool> NamesWithNul(const std::string& path, int64_t count);

    zip* m_archive = nullptr;
    std::vector<bool> m_nulNames;
    int64_t m_count = 0;
    std::string m_path;
};

}  // namespace FrameWork
