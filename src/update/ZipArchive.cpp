/*
 * Opens ZIP archives through libzip and writes single entries below a target folder. The
 * constructor also reads the archive's directory by itself to mark names holding a NUL, and
 * EntryName refuses the marked ones. Extract checks the name against the root, makes the folders,
 * removes an earlier copy, then streams the entry into a temporary file that Commit renames into
 * place. Failures in Extract are thrown, and the destructors of Output and EntryFile clean up on
 * the way out.
 */
#include "update/ZipArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "framework/PathTool.h"

namespace FrameWork {

namespace fs = std::filesystem;

namespace {

// Writes are gathered into blocks this large whatever the read buffer, so a
// small read buffer does not turn into one system call per few KiB.
constexpr size_t kWriteBlock = 256 * 1024;

// Builds the value from little-endian bytes whatever the host's own order: 50 4B 05 06 gives
// 0x06054b50. The caller makes sure four bytes are there.
uint32_t Le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const unsigned char* p) {
    return uint16_t(p[0] | p[1] << 8);
}
uint64_t Le64(const unsigned char* p) {
    return uint64_t(Le32(p)) | uint64_t(Le32(p + 4)) << 32;
}

std::string ErrnoText() {
    return std::strerror(errno);
}

// Creates every missing folder from `root` down to `relative`, refusing a
// link or a file in the way.
void MakeFolders(const fs::path& root, const fs::path& relative) {
    // The root itself is neither checked nor created here, so it must exist: mkdir makes just one
    // level at a time. An empty relative path does nothing.
    fs::path current = root;
    for (const auto& part : relative) {
        current /= part;
        struct stat st {};
        if (::lstat(current.c_str(), &st) == 0) {
            if (S_ISLNK(st.st_mode))
                throw ZipError(
                    fmt::format("'{}' is a symbolic link; nothing is written through it", current.string()));
            if (!S_ISDIR(st.st_mode)) throw ZipError(fmt::format("'{}' is not a folder", current.string()));
            continue;
        }
        // EEXIST is accepted because another extraction may create the same folder between the
        // lstat and this call.
        if (::mkdir(current.c_str(), 0755) != 0 && errno != EEXIST)
            throw ZipError(fmt::format("cannot create the folder '{}': {}", current.string(), ErrnoText()));
    }
}

// A name for the partial file beside its target, unique across threads.
std::string TemporaryName(const fs::path& target) {
    static std::atomic<uint64_t> counter{0};
    // The file sits in the target's own folder because rename cannot cross file systems. The
    // process id keeps processes apart, the counter calls within one.
    return (target.parent_path() / fmt::format(".unzip-{}-{}.part", ::getpid(), counter.fetch_add(1)))
        .string();
}

// A file that the destructor deletes again unless Commit has renamed it.
class Output {
public:
    explicit Output(std::string path) : m_path(std::move(path)) {
        // O_EXCL fails on an existing name instead of reusing it. The throw below leaves the
        // constructor, so the destructor does not run and that existing file is not unlinked.
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (m_fd < 0) throw ZipError(fmt::format("cannot create '{}': {}", m_path, ErrnoText()));
        m_block.reserve(kWriteBlock);
    }
    ~Output() {
        if (m_fd >= 0) ::close(m_fd);
        if (!m_kept) ::unlink(m_path.c_str());
    }
    void Append(const char* data, size_t size) {
        // Gathered bytes go out first to keep the order. With 200,000 held and 100,000 more, the
        // sum passes 262,144, so the 200,000 are written and the 100,000 start a new block; a
        // piece of a full block or more skips the copy.
        if (m_block.size() + size > kWriteBlock) Flush();
        if (size >= kWriteBlock) {
            WriteAll(data, size);
            return;
        }
        m_block.insert(m_block.end(), data, data + size);
    }
    // Flushes, closes and renames over `target`.
    void Commit(const std::string& target) {
        Flush();
        const int fd = m_fd;
        // Cleared before close so that the destructor cannot close the number again, which by then
        // may belong to another file.
        m_fd = -1;
        if (::close(fd) != 0) throw ZipError(fmt::format("cannot close '{}': {}", m_path, ErrnoText()));
        if (std::rename(m_path.c_str(), target.c_str()) != 0)
            throw ZipError(fmt::format("cannot move '{}' to '{}': {}", m_path, target, ErrnoText()));
        m_kept = true;
    }

private:
    void Flush() {
        if (m_block.empty()) return;
        WriteAll(m_block.data(), m_block.size());
        m_block.clear();
    }
    void WriteAll(const char* data, size_t size) {
        while (size > 0) {
            // write may take less than asked: 600 of 1000 leaves 400 for the next pass. EINTR
            // means nothing was written, so the same bytes are tried again.
            const ssize_t n = ::write(m_fd, data, size);
            if (n < 0) {
                if (errno == EINTR) continue;
                throw ZipError(fmt::format("cannot write '{}': {}", m_path, ErrnoText()));
            }
            data += n;
            size -= static_cast<size_t>(n);
        }
    }

    std::string m_path;
    int m_fd = -1;
    bool m_kept = false;
    std::vector<char> m_block;
};

class EntryFile {
public:
    EntryFile(zip* archive, int64_t index)
        : m_file(zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0)) {
        if (!m_file) throw ZipError(zip_strerror(archive));
    }
    ~EntryFile() {
        if (m_file) zip_fclose(m_file);
    }
    EntryFile(const EntryFile&) = delete;
    EntryFile& operator=(const EntryFile&) = delete;
    // Bytes read, 0 at the end; raises on a read or checksum failure.
    size_t Read(std::span<char> buffer) {
        const zip_int64_t n = zip_fread(m_file, buffer.data(), buffer.size());
        if (n < 0) throw ZipError(zip_file_strerror(m_file));
        return static_cast<size_t>(n);
    }

private:
    zip_file_t* m_file;
};

}  // namespace

ZipArchive::ZipArchive(const std::string& path) : m_path(path) {
    int code = 0;
    m_archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!m_archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        std::string text = fmt::format("cannot open the archive '{}': {}", path, zip_error_strerror(&error));
        zip_error_fini(&error);
        throw ZipError(text);
    }
    m_count = zip_get_num_entries(m_archive, 0);
    m_nulNames = NamesWithNul(path, m_count);
}

ZipArchive::~ZipArchive() {
    if (m_archive) zip_discard(m_archive);
}

std::string ZipArchive::ErrorText() const {
    return zip_strerror(m_archive);
}

std::string ZipArchive::EntryName(int64_t index) const {
    // Raw gives the stored bytes; guess lets libzip convert names that are not UTF-8.
    const zip_flags_t flags = Utf8Names.load(std::memory_order_relaxed) ? ZIP_FL_ENC_RAW : ZIP_FL_ENC_GUESS;
    const char* name = zip_get_name(m_archive, static_cast<zip_uint64_t>(index), flags);
    if (!name) throw ZipError(fmt::format("cannot read the name of entry {}: {}", index, ErrorText()));
    if (static_cast<size_t>(index) < m_nulNames.size() && m_nulNames[static_cast<size_t>(index)])
        throw ZipError(fmt::format("the name of entry {} ('{}') holds a NUL", index, name));
    return name;
}

bool ZipArchive::Extract(int64_t index, const std::string& root, std::span<char> buffer,
                         const std::atomic<bool>* stop) const {
    const std::string name = EntryName(index);
    if (name.empty()) return false;
    const bool directory = IsDirectoryName(name);
    // Drops all trailing slashes: "a/b//" becomes "a/b". For "///" the search gives npos, and npos
    // + 1 wraps to 0, leaving an empty string.
    const std::string relative = directory ? name.substr(0, name.find_last_not_of('/') + 1) : name;
    // Raises for absolute names, "." and ".." segments, backslashes, NULs
    // and anything else that would not stay below the root.
    const fs::path target = PathTool::CombineChecked(root, relative);
    const fs::path inside = fs::path(relative).lexically_normal();
    if (directory) {
        MakeFolders(root, inside);
        throw ZipError(fmt::format("'{}' is a folder entry, not a file", name));
    }
    MakeFolders(root, inside.parent_path());

    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode))
            throw ZipError(
                fmt::format("'{}' is a symbolic link; nothing is written through it", target.string()));
        if (S_ISDIR(st.st_mode)) throw ZipError(fmt::format("'{}' is a folder", target.string()));
        // The previous copy goes first: a failed entry must not leave an
        // older file that a later check would take for this one.
        if (::unlink(target.c_str()) != 0)
            throw ZipError(fmt::format("cannot delete '{}': {}", target.string(), ErrnoText()));
    }

    zip_stat_t info;
    zip_stat_init(&info);
    if (zip_stat_index(m_archive, static_cast<zip_uint64_t>(index), 0, &info) != 0)
        throw ZipError(fmt::format("cannot read entry '{}': {}", name, ErrorText()));

    // Opened before the temporary file, so an entry libzip cannot open creates none.
    EntryFile entry(m_archive, index);
    Output out(TemporaryName(target));
    uint64_t written = 0;
    for (;;) {
        if (stop && stop->load(std::memory_order_relaxed))
            throw ZipError(fmt::format("the extraction of '{}' was stopped", name));
        // The loop goes on until 0 because libzip compares the checksum at the end of the data.
        // The buffer must not be empty, or the first read already gives 0. An empty entry also
        // stops at once and is still committed as an empty file.
        const size_t n = entry.Read(buffer);
        if (n == 0) break;
        out.Append(buffer.data(), n);
        written += n;
    }
    if ((info.valid & ZIP_STAT_SIZE) && written != info.size)
        throw ZipError(fmt::format("entry '{}' gave {} bytes of {}", name, written, info.size));
    out.Commit(target.string());
    return true;
}

int64_t ZipArchive::CountFiles(const std::string& path) {
    ZipArchive archive(path);
    int64_t files = 0;
    for (int64_t i = 0; i < archive.EntryCount(); ++i) {
        const char* name = zip_get_name(archive.m_archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (!name)
            throw ZipError(fmt::format("cannot read the name of entry {}: {}", i, archive.ErrorText()));
        if (!IsDirectoryName(name)) ++files;
    }
    return files;
}

std::vector<bool> ZipArchive::NamesWithNul(const std::string& path, int64_t count) {
    std::vector<bool> marks(static_cast<size_t>(std::max<int64_t>(count, 0)), false);
    std::ifstream in(path, std::ios::binary);
    if (!in) return marks;
    in.seekg(0, std::ios::end);
    const uint64_t size = static_cast<uint64_t>(in.tellg());
    // The end record lies within the last 22 + 65535 bytes (its comment).
    const uint64_t tail = std::min<uint64_t>(size, 22 + 65535 + 20);
    // The 20 extra bytes leave room for the 64-bit locator in front of the end record, 65,577 at
    // most.
    std::vector<unsigned char> end(tail);
    in.seekg(static_cast<std::streamoff>(size - tail));
    if (!in.read(reinterpret_cast<char*>(end.data()), static_cast<std::streamsize>(tail))) return marks;
    if (tail < 22) return marks;
    size_t at = tail - 22;
    // Searches backwards from the last place the record fits: in a 1000-byte file with no comment
    // it is at 978, with a 10-byte comment at 968. The test for 0 comes before --at, which would
    // wrap.
    for (;; --at) {
        if (Le32(&end[at]) == 0x06054b50) break;
        if (at == 0) return marks;
    }
    uint64_t entries = Le16(&end[at + 10]);
    uint64_t offset = Le32(&end[at + 16]);
    uint64_t length = Le32(&end[at + 12]);
    // Full fields mean the real values are in the 64-bit record. The locator takes the 20 bytes
    // before the end record, and at >= 20 keeps that index from wrapping.
    if ((entries == 0xFFFF || offset == 0xFFFFFFFF || length == 0xFFFFFFFF) && at >= 20 &&
        Le32(&end[at - 20]) == 0x07064b50) {
        // The 64-bit end record, found through its locator.
        std::array<unsigned char, 56> record{};
        in.seekg(static_cast<std::streamoff>(Le64(&end[at - 20 + 8])));
        if (!in.read(reinterpret_cast<char*>(record.data()), record.size()) ||
            Le32(record.data()) != 0x06064b50)
            return marks;
        entries = Le64(&record[32]);
        length = Le64(&record[40]);
        offset = Le64(&record[48]);
    }
    // Subtracting avoids an overflow in offset + length: size 1000, offset 900 and length 200
    // fails as 200 > 100. It also keeps the allocation below within the file's size.
    if (offset > size || length > size - offset) return marks;
    std::vector<unsigned char> directory(length);
    in.seekg(static_cast<std::streamoff>(offset));
    if (!in.read(reinterpret_cast<char*>(directory.data()), static_cast<std::streamsize>(length)))
        return marks;
    size_t pos = 0;
    // Records lie in the same order as libzip's indexes, so record i fills mark i.
    for (uint64_t i = 0; i < entries && i < marks.size(); ++i) {
        if (pos + 46 > directory.size() || Le32(&directory[pos]) != 0x02014b50) break;
        const size_t nameLength = Le16(&directory[pos + 28]);
        const size_t extra = Le16(&directory[pos + 30]);
        const size_t comment = Le16(&directory[pos + 32]);
        if (pos + 46 + nameLength > directory.size()) break;
        marks[i] = std::memchr(&directory[pos + 46], 0, nameLength) != nullptr;
        // A 9-byte name with no extra field or comment moves on by 46 + 9 = 55.
        pos += 46 + nameLength + extra + comment;
    }
    return marks;
}

}  // namespace FrameWork
