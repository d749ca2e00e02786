#include "support/BundleBuilder.h"

#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testsupport {

namespace {
constexpr time_t kEntryTime = 1577880000;  // 2020-01-01 12:00 UTC
}

BundleBuilder& BundleBuilder::Add(const std::string& entry, std::string bytes) {
    m_entries[entry] = std::move(bytes);
    return *this;
}

BundleBuilder& BundleBuilder::AddJson(const std::string& entry, const nlohmann::json& value) {
    return Add(entry, value.dump());
}

void BundleBuilder::Write(const std::string& path) const {
    std::filesystem::path target(path);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
    std::filesystem::remove(target);
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("cannot create bundle " + path);
    for (const auto& [name, bytes] : m_entries) {
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        const zip_int64_t index =
            source ? zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            if (source) zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("cannot add " + name + " to " + path);
        }
        // A fixed entry time: the same entries make the same bytes (and MD5)
        // however far apart they are built. The clock's time would change
        // them whenever two builds fall either side of a two-second tick.
        if (zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), kEntryTime, 0) != 0) {
            zip_discard(archive);
            throw std::runtime_error("cannot set the time of " + name + " in " + path);
        }
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("cannot write bundle " + path);
    }
}

std::string BundleBuilder::Bytes() const {
    // Named by process and call: test binaries run side by side share the
    // temporary folder, and a builder's address alone may repeat.
    static std::atomic<uint64_t> calls{0};
    std::string temp = (std::filesystem::temp_directory_path() /
                        ("bundle-" + std::to_string(::getpid()) + "-" + std::to_string(++calls) + ".zip"))
                           .string();
    Write(temp);
    std::string bytes = ReadFile(temp);
    std::filesystem::remove(temp);
    return bytes;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::path target(path);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace testsupport
