/*
 * Gathers named entries in memory and writes them as one zip archive with libzip. An archive that
 * fails part way is discarded, so it never replaces the target file.
 */
#include "BundleWriter.h"

#include <zip.h>

#include <stdexcept>

#include "content/ContentFile.h"

namespace FrameWork::Tools {

namespace {

// 2000-01-01 00:00:00 UTC: any fixed time keeps the output reproducible.
constexpr time_t kFixedTime = 946684800;

}  // namespace

// Adding a name again replaces its earlier bytes.
void BundleWriter::Add(const std::string& entry, std::string bytes) {
    m_entries[entry] = std::move(bytes);
}

void BundleWriter::Write(const std::string& path) const {
    if (m_entries.empty())
        throw std::runtime_error("Failed to write bundle '" + path + "': it has no entries.");
    ContentFile::CreateParentFolder(path);
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // Without an archive there is no handle to ask, so the text comes from the error code.
    if (!archive) {
        zip_error_t detail;
        zip_error_init_with_code(&detail, error);
        std::string reason = zip_error_strerror(&detail);
        zip_error_fini(&detail);
        throw std::runtime_error("Failed to write bundle '" + path + "': " + reason + ".");
    }
    auto fail = [&](const std::string& what) {
        // The reason is copied first, because zip_discard frees the archive that owns it.
        std::string reason = zip_strerror(archive);
        zip_discard(archive);
        throw std::runtime_error("Failed to write bundle '" + path + "': " + what + ": " + reason + ".");
    };
    for (const auto& [name, bytes] : m_entries) {
        // The final 0 leaves the bytes owned by m_entries. libzip reads them only in zip_close, so
        // they must stay unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        if (!source) fail("cannot take '" + name + "'");
        zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // The archive takes over the source only when the add succeeds.
            zip_source_free(source);
            fail("cannot add '" + name + "'");
        }
        if (zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), kFixedTime, 0) != 0)
            fail("cannot stamp '" + name + "'");
    }
    if (zip_close(archive) != 0) fail("cannot finish the archive");
}

}  // namespace FrameWork::Tools
