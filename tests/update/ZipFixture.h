#pragma once
#include <zip.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "VersionDiffFixture.h"

namespace updatetest {

// Writes a zip archive with its entries in the given order. A name ending
// in "/" becomes a folder entry; "\x01" in a name is turned into a NUL in
// the stored bytes, which the archive library cannot write itself.
inline void WriteZip(const std::string& path,
                     const std::vector<std::pair<std::string, std::string>>& entries) {
    fs::create_directories(fs::path(path).parent_path());
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("cannot create " + path);
    std::vector<std::string> nulNames;
    for (const auto& [name, bytes] : entries) {
        if (name.find('\x01') != std::string::npos) nulNames.push_back(name);
        if (!name.empty() && name.back() == '/') {
            zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_RAW);
            continue;
        }
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE) < 0)
            throw std::runtime_error("cannot add " + name);
    }
    if (zip_close(archive) != 0) throw std::runtime_error("cannot write " + path);
    if (nulNames.empty()) return;
    // Only the stored names change, in the local and the central headers.
    std::string data = testsupport::ReadFile(path);
    for (const auto& name : nulNames) {
        std::string stored = name;
        for (char& c : stored)
            if (c == '\x01') c = '\0';
        for (size_t at = data.find(name); at != std::string::npos; at = data.find(name, at + 1))
            data.replace(at, name.size(), stored);
    }
    testsupport::WriteFile(path, data);
}

// A main package of one downloaded bundle whose file the archives carry,
// so that the extraction's completeness check passes exactly when that
// bundle came out of the archive intact.
class ZipFixture : public VersionDiffFixture {
protected:
    void SetUp() override {
        VersionDiffFixture::SetUp();
        bundle = BundleBytes("main bundle");
        UseConfig({{"/", true}});
        Register(MakeVersion("/", {MakeRecord("pkg/main.bndl", bundle, RountingType::Update)}));
        target = DownloadRoot();
        archive = Scratch("in/content.zip");
    }

    // Pumps frames until `done` holds (20 s at most).
    bool FramesUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            driver->PumpFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Files and links below `dir`, relative, folders left out.
    static std::vector<std::string> Files(const std::string& dir) {
        std::vector<std::string> out;
        for (auto& e : fs::recursive_directory_iterator(dir))
            if (!e.is_directory() || e.is_symlink())
                out.push_back(fs::relative(e.path(), dir).generic_string());
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string bundle;
    std::string target;
    std::string archive;
};

}  // namespace updatetest
